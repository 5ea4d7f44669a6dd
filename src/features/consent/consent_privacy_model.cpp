/*
 * Feeds the consent page from two watches, one for the consent flag and one for the time of the
 * hub's last report. Either one updates its part of m_inputs and rebuilds the whole view, so the
 * two may arrive in any order.
 */
#include "features/consent/consent_privacy_model.h"

#include "app/app_providers.h"
#include "app/app_router.h"
#include "app/providers/consent_providers.h"
#include "app/providers/dashboard_providers.h"
#include "features/common/view_update.h"
#include "features/consent/consent_logic.h"

ConsentPrivacyModel::ConsentPrivacyModel(QObject *parent) : ScreenModel(parent)
{
    watch(consentAllowedProvider, [this](const std::optional<bool> &allowed) {
        m_inputs.allowed = allowed;
        rebuild();
    });
    watchHubSummary(FeedKeep::KeepLast, [this](const std::optional<DeviceSummary> &summary, const SummaryFeedValue &) {
        // A missing summary or an unreadable timestamp clears the time, and the page then shows no
        // age line.
        m_inputs.reportedAt = summary ? consent::parseTime(summary->lastSeenTs) : std::nullopt;
        rebuild();
    });
}

void ConsentPrivacyModel::rebuild()
{
    // The age is taken against the clock of this rebuild; it does not tick between polls.
    publish(consent::buildView(m_inputs, QDateTime::currentDateTime()));
}

void ConsentPrivacyModel::publish(consent::ConsentPrivacyView next)
{
    updateIfChanged(m_view, std::move(next), this, &ConsentPrivacyModel::viewChanged);
}

void ConsentPrivacyModel::back()
{
    navigateBack(QStringLiteral("/home"));
}

void ConsentPrivacyModel::changeConsent()
{
    // Pushed on top of this page, so that going back from there can return here.
    read(appRouterProvider)->push(QStringLiteral("/change-consent"));
}
