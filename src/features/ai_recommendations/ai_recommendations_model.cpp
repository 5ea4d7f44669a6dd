#include "features/ai_recommendations/ai_recommendations_model.h"

#include "app/app_providers.h"
#include "app/app_router.h"
#include "app/device_state.h"
#include "app/providers/consent_providers.h"
#include "app/providers/dashboard_providers.h"
#include "features/common/view_update.h"

AiRecommendationsModel::AiRecommendationsModel(QObject *parent) : CellWatcher(parent)
{
    watch(selectedDeviceIdProvider, [this](const std::optional<QString> &id) {
        m_selectedDeviceId = id.value_or(QString());
        rebuild();
    });
    watch(dashboardSummaryProvider, [this](const SummaryFeedValue &value) {
        m_page = LoadState::of(value);
        m_summary = summaryOrNull(value);
        m_errorText = value.errorText();
        rebuild();
    });
    watch(aiLockedProvider, [this](bool locked) {
        m_aiLocked = locked;
        rebuild();
    });
}

void AiRecommendationsModel::rebuild()
{
    // The window text follows the clock of this rebuild.
    ai_recs::AiRecommendationsView next =
        ai_recs::buildView(m_page, m_selectedDeviceId, m_summary ? &*m_summary : nullptr, m_errorText,
                           m_aiLocked, QDateTime::currentDateTime());
    m_cards.setRows(next.cards);
    updateIfChanged(m_view, std::move(next), this, &AiRecommendationsModel::viewChanged);
}

void AiRecommendationsModel::openDetails(const QString &kind)
{
    for (const ai_recs::RecommendationCard &card : m_view.cards) {
        if (card.kind == kind) {
            read(appRouterProvider)->go(QStringLiteral("/rec/") + kind);
            return;
        }
    }
}

void AiRecommendationsModel::openConsent()
{
    read(appRouterProvider)->go(QStringLiteral("/consent-privacy"));
}

void AiRecommendationsModel::back()
{
    const std::shared_ptr<AppRouter> router = read(appRouterProvider);
    if (router->canPop())
        router->pop();
    else
        router->go(QStringLiteral("/home"));
}

void AiRecommendationsModel::backFromKeyboard(bool autoRepeat)
{
    if (!autoRepeat)
        back();
}
