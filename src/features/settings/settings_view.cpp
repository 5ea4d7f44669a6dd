/*
 * Turns one snapshot of settings, device summary, latency and page state into the finished values
 * the settings page shows, and supplies the wording of its dialogs. buildView starts from a
 * default SettingsView, which already carries the fixed labels, fills in the derived values, then
 * makes both option lists from the same state so that rows and indexes agree. Nothing is kept
 * between calls except the constant interval list.
 */
#include "features/settings/settings_view.h"

#include "app/look.h"
#include "build_settings.h"
#include "features/common/display_format.h"
#include "features/settings/settings_logic.h"

#include <QJsonDocument>

namespace settings {

// A position in this list doubles as pollingIndex, so reordering it moves the sheet's rows and the
// index together: 5 seconds is index 2.
const QList<int> &pollingChoices()
{
    static const QList<int> choices{1, 3, 5, 10};
    return choices;
}

SettingsPage buildView(const SettingsInputs &inputs)
{
    SettingsPage page;
    SettingsView &view = page.view;
    const SettingsState &state = inputs.settings;
    // Borrowed from inputs and null without a summary; the label helpers below receive that null.
    const DeviceSummary *summary = inputs.summary ? &*inputs.summary : nullptr;

    view.versionValue = QString::fromUtf8(build_settings::appVersion);
    view.pollingValue = QString::number(state.pollingSeconds) + QStringLiteral(" seconds");
    view.offlineMode = state.offlineMode;
    view.keepInTray = state.keepInTray;
    view.notifications = state.notifications;
    view.latencyValue = latencyValueText(inputs.latencyMs);
    // Classified once, so the text and the colour cannot disagree.
    const LatencyClass latency = latencyClass(inputs.latencyMs);
    view.latencyClassText = latencyClassText(latency);
    view.latencyColor = latencyClassColor(latency);
    view.latencySpread = latencySpreadText(inputs.latencySpread);

    view.aiExpanded = inputs.aiExpanded;
    view.aiEnabled = state.aiEnabled;
    // A missing answer and a refusal both become false here, before the word and the colour are
    // chosen.
    const bool granted = inputs.consentAllowed.value_or(false);
    view.consentValue = display::consentWord(granted);
    view.consentColor = granted ? AppColors::cyanOpacity(0.9) : AppColors::alpha(QColor(AppColors::kFailure), 0.9);
    view.autonomyValue = autonomyLabel(state.autonomyLevel);

    view.networkExpanded = inputs.networkExpanded;
    view.endpointValue = endpointLabel(summary, inputs.apiBaseUrl);
    view.regionValue = regionLabel(summary);
    view.fallbackValue = fallbackLabel(summary);
    view.advancedMode = state.advancedMode;

    view.signOutLabel = signOutLabel(inputs.userEmail);
    view.signingOut = inputs.signingOut;
    view.deletingHistory = inputs.deletingHistory;
    view.exportingLogs = inputs.exportingLogs;

    // indexOf gives -1 for an interval that is not offered: a stored 7 still reads "7 seconds"
    // above, but no row below is marked current.
    view.pollingIndex = static_cast<int>(pollingChoices().indexOf(state.pollingSeconds));
    view.autonomyIndex = static_cast<int>(state.autonomyLevel);
    for (int seconds : pollingChoices())
        page.pollingOptions.append({seconds, QString::number(seconds) + QStringLiteral(" seconds"), QString(),
                                    seconds == state.pollingSeconds});
    // Keep this order equal to the enum's numbering, because autonomyIndex is the bare enum
    // number.
    for (AutonomyLevel level :
         {AutonomyLevel::AdvisoryOnly, AutonomyLevel::ConfirmBeforeAction, AutonomyLevel::FullyAutonomous})
        page.autonomyOptions.append({static_cast<int>(level), autonomyLabel(level), autonomyDescription(level),
                                     level == state.autonomyLevel});
    return page;
}

DialogText supportDialog()
{
    return {QStringLiteral("Support"), QStringLiteral("Support link is a UI placeholder.\n\n"
                                                      "Next: open email/chat support or in-app ticket.")};
}

DialogText privacyDialog()
{
    return {QStringLiteral("Privacy Policy"),
            QStringLiteral("Privacy Policy modal will be added here (UI placeholder).")};
}

QString rawPayloadText(const std::optional<DeviceSummary> &summary)
{
    if (!summary)
        return QStringLiteral("No summary yet");
    // Indented output ends with a line break, which trimmed() removes.
    return QString::fromUtf8(QJsonDocument(summary->received).toJson(QJsonDocument::Indented)).trimmed();
}

DialogText simulateLatencyDialog()
{
    return {QStringLiteral("Advanced Diagnostic"), QStringLiteral("Latency simulation is a UI placeholder.")};
}

DialogText advancedModeDialog(bool wasOn)
{
    if (wasOn)
        return {QStringLiteral("Advanced Mode Disabled"), QStringLiteral("Advanced diagnostics are now hidden.")};
    return {QStringLiteral("Advanced Mode Enabled"), QStringLiteral("Advanced diagnostics unlocked.")};
}

} // namespace settings
