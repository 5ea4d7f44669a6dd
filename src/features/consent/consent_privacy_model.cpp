#include "features/consent/consent_privacy_model.h"

#include "app/app_providers.h"
#include "app/app_router.h"
#include "app/providers/consent_providers.h"
#include "app/providers/dashboard_providers.h"
#include "features/consent/consent_logic.h"

ConsentPrivacyModel::ConsentPrivacyModel(QObject *parent) : ScreenModel(parent)
{
    watch(consentAllowedProvider, [this](const std::optional<bool> &allowed) {
        m_allowed = allowed;
        rebuild();
    });
    watchHubSummary(FeedKeep::KeepLast, [this](const std::optional<DeviceSummary> &summary, const SummaryFeedValue &) {
        m_reportedAt = summary ? consent::parseTime(summary->lastSeenTs) : std::nullopt;
        rebuild();
    });
}

void ConsentPrivacyModel::rebuild()
{
    // The age is taken against the clock of this rebuild; it does not tick between polls.
    ConsentPrivacyView next = consent::buildView(m_allowed, m_reportedAt, QDateTime::currentDateTime());
    if (next == m_view)
        return;
    m_view = std::move(next);
    emit viewChanged();
}

void ConsentPrivacyModel::back()
{
    navigateBack(QStringLiteral("/home"));
}

void ConsentPrivacyModel::changeConsent()
{
    read(appRouterProvider)->push(QStringLiteral("/change-consent"));
}
