/*
 * Keeps the recommendations page in step with its sources: the constructor watches the shown
 * summary and the consent lock, both land in m_inputs, and each change rebuilds the whole view
 * from there. Publishing then updates the card list and the view, while the remaining methods only
 * navigate.
 */
#include "features/ai_recommendations/ai_recommendations_model.h"

#include "app/app_providers.h"
#include "app/app_router.h"
#include "app/device_state.h"
#include "app/providers/consent_providers.h"
#include "app/providers/dashboard_providers.h"
#include "features/common/view_update.h"

AiRecommendationsModel::AiRecommendationsModel(QObject *parent) : ScreenModel(parent)
{
    watchShownSummary(FeedKeep::KeepLast, m_inputs.shown, [this] { rebuild(); });
    watch(aiLockedProvider, [this](bool locked) {
        m_inputs.aiLocked = locked;
        rebuild();
    });
}

void AiRecommendationsModel::rebuild()
{
    // The window text follows the clock of this rebuild.
    publish(ai_recommendations::buildView(m_inputs, QDateTime::currentDateTime()));
}

void AiRecommendationsModel::publish(ai_recommendations::AiRecommendationsView next)
{
    // The rows are taken before next is moved from; after the move its cards could be gone.
    m_cards.setRows(next.cards);
    updateIfChanged(m_view, std::move(next), this, &AiRecommendationsModel::viewChanged);
}

void AiRecommendationsModel::openDetails(const QString &kind)
{
    // Only a kind among the current cards reaches the route; an unknown one does nothing.
    for (const ai_recommendations::RecommendationCard &card : m_view.cards) {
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
    navigateBack(QStringLiteral("/home"));
}
