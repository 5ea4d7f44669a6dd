/*
 * Declares the plain values that carry the settings page from its sources to QML. SettingsInputs
 * gathers everything a build needs, buildView turns it into a SettingsPage, and that page holds
 * one SettingsView plus the rows of the two option sheets. The types have no signals and no links
 * back to their sources, so a change shows only after another build. Their memberwise equality
 * lets an owner compare the new result with the old one. The dialog functions stand apart and
 * return title and message pairs.
 */
#pragma once

#include "app/settings_state.h"
#include "core/network/request_log.h"
#include "models/device_summary.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace settings {

// One choice of the polling-interval sheet; a row of SettingsModel.pollingOptions.
struct PollingOption
{
    // Q_GADGET lets QML read the properties of a plain value without making it a QObject. There
    // are no change signals, so whoever holds the row has to announce a change.
    Q_GADGET
    Q_PROPERTY(int seconds MEMBER seconds)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString description MEMBER description)
    Q_PROPERTY(bool current MEMBER current)

public:
    // The interval itself, not a row number; buildView compares it with the stored setting to set
    // the current flag.
    int seconds = 0;
    QString label;
    QString description; // none; the sheet's rows share one shape
    // True in at most one row, since the offered intervals are distinct, and in none when the
    // stored interval is not offered.
    bool current = false;

    // Covers the current flag too, so choosing another interval changes two rows: the one left and
    // the one entered.
    bool operator==(const PollingOption &) const = default;
};

// One choice of the autonomy sheet; a row of SettingsModel.autonomyOptions.
struct AutonomyOption
{
    // Same shape as PollingOption except for the key, which is a level here instead of seconds.
    Q_GADGET
    Q_PROPERTY(int level MEMBER level)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString description MEMBER description)
    Q_PROPERTY(bool current MEMBER current)

public:
    int level = 0; // AutonomyLevel as its index
    QString label;
    QString description;
    // Set by comparing the enum values, not the labels, so rewording a label cannot move the mark.
    bool current = false;

    bool operator==(const AutonomyOption &) const = default;
};

// Every text, figure and flag of the page; QML reads it as `settings.view`.
struct SettingsView
{
    // Each field QML should see needs a property line here as well as a member below. A member
    // without one still compiles and takes part in equality, but QML cannot read it.
    Q_GADGET
    QML_VALUE_TYPE(settingsView)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString versionLabel MEMBER versionLabel)
    Q_PROPERTY(QString versionValue MEMBER versionValue)
    Q_PROPERTY(QString pollingLabel MEMBER pollingLabel)
    Q_PROPERTY(QString pollingValue MEMBER pollingValue)
    Q_PROPERTY(QString offlineLabel MEMBER offlineLabel)
    Q_PROPERTY(bool offlineMode MEMBER offlineMode)
    Q_PROPERTY(QString keepInTrayLabel MEMBER keepInTrayLabel)
    Q_PROPERTY(bool keepInTray MEMBER keepInTray)
    Q_PROPERTY(QString notificationsLabel MEMBER notificationsLabel)
    Q_PROPERTY(bool notifications MEMBER notifications)
    Q_PROPERTY(QString exportLabel MEMBER exportLabel)
    Q_PROPERTY(QString exportTitle MEMBER exportTitle)
    Q_PROPERTY(bool exportingLogs MEMBER exportingLogs)
    Q_PROPERTY(QString deleteHistoryLabel MEMBER deleteHistoryLabel)
    Q_PROPERTY(QString deleteHistoryTitle MEMBER deleteHistoryTitle)
    Q_PROPERTY(QString deleteHistoryMessage MEMBER deleteHistoryMessage)
    Q_PROPERTY(QString deleteLabel MEMBER deleteLabel)
    Q_PROPERTY(QString cancelLabel MEMBER cancelLabel)
    Q_PROPERTY(bool deletingHistory MEMBER deletingHistory)
    Q_PROPERTY(QString latencyLabel MEMBER latencyLabel)
    Q_PROPERTY(QString latencyValue MEMBER latencyValue)
    Q_PROPERTY(QString latencyClassText MEMBER latencyClassText)
    Q_PROPERTY(QString latencySpread MEMBER latencySpread)
    Q_PROPERTY(QColor latencyColor MEMBER latencyColor)
    Q_PROPERTY(QString aiCardTitle MEMBER aiCardTitle)
    Q_PROPERTY(bool aiExpanded MEMBER aiExpanded)
    Q_PROPERTY(QString aiLabel MEMBER aiLabel)
    Q_PROPERTY(bool aiEnabled MEMBER aiEnabled)
    Q_PROPERTY(QString consentLabel MEMBER consentLabel)
    Q_PROPERTY(QString consentValue MEMBER consentValue)
    Q_PROPERTY(QColor consentColor MEMBER consentColor)
    Q_PROPERTY(QString autonomyLabel MEMBER autonomyLabel)
    Q_PROPERTY(QString autonomyValue MEMBER autonomyValue)
    Q_PROPERTY(QString autonomyTip MEMBER autonomyTip)
    Q_PROPERTY(QString networkCardTitle MEMBER networkCardTitle)
    Q_PROPERTY(bool networkExpanded MEMBER networkExpanded)
    Q_PROPERTY(QString endpointLabel MEMBER endpointLabel)
    Q_PROPERTY(QString endpointValue MEMBER endpointValue)
    Q_PROPERTY(QString regionLabel MEMBER regionLabel)
    Q_PROPERTY(QString regionValue MEMBER regionValue)
    Q_PROPERTY(QString fallbackLabel MEMBER fallbackLabel)
    Q_PROPERTY(QString fallbackValue MEMBER fallbackValue)
    Q_PROPERTY(bool advancedMode MEMBER advancedMode)
    Q_PROPERTY(QString rawPayloadLabel MEMBER rawPayloadLabel)
    Q_PROPERTY(QString rawPayloadTitle MEMBER rawPayloadTitle)
    Q_PROPERTY(QString copyLabel MEMBER copyLabel)
    Q_PROPERTY(QString closeLabel MEMBER closeLabel)
    Q_PROPERTY(QString simulateLatencyLabel MEMBER simulateLatencyLabel)
    Q_PROPERTY(QString supportLink MEMBER supportLink)
    Q_PROPERTY(QString signOutLabel MEMBER signOutLabel)
    Q_PROPERTY(bool signingOut MEMBER signingOut)
    Q_PROPERTY(QString termsLabel MEMBER termsLabel)
    Q_PROPERTY(QString privacyLabel MEMBER privacyLabel)
    Q_PROPERTY(QString pollingSheetTitle MEMBER pollingSheetTitle)
    Q_PROPERTY(QString pollingSheetNote MEMBER pollingSheetNote)
    Q_PROPERTY(QString autonomySheetTitle MEMBER autonomySheetTitle)
    Q_PROPERTY(QString okLabel MEMBER okLabel)
    Q_PROPERTY(int pollingIndex MEMBER pollingIndex)
    Q_PROPERTY(int autonomyIndex MEMBER autonomyIndex)

public:
    // Members with a text initialiser are fixed wording that buildView leaves alone. Those without
    // one stay empty until buildView fills them.
    QString title = QStringLiteral("Settings & Diagnostics");
    QString versionLabel = QStringLiteral("Kelvora App Version:");
    QString versionValue;
    QString pollingLabel = QStringLiteral("Polling Interval:");
    // Written from the stored number, so it also shows an interval that the sheet does not offer.
    QString pollingValue;
    QString offlineLabel = QStringLiteral("Offline Mode:");
    bool offlineMode = false;
    QString keepInTrayLabel = QStringLiteral("Keep running in the tray when the window is closed");
    bool keepInTray = false;
    QString notificationsLabel = QStringLiteral("Notifications");
    // The one flag that starts as true; buildView overwrites it with the stored setting.
    bool notifications = true;
    QString exportLabel = QStringLiteral("Export Logs");
    QString exportTitle = QStringLiteral("Save the diagnostics");
    // Comes from the page's own state through SettingsInputs, not from the stored settings, as do
    // deletingHistory and signingOut.
    bool exportingLogs = false;
    QString deleteHistoryLabel = QStringLiteral("Delete local history");
    QString deleteHistoryTitle = QStringLiteral("Delete local history?");
    QString deleteHistoryMessage =
        QStringLiteral("The energy history this computer recorded for this account is deleted. The hub and the "
                       "service keep their own data.");
    QString deleteLabel = QStringLiteral("Delete");
    QString cancelLabel = QStringLiteral("Cancel");
    bool deletingHistory = false;
    QString latencyLabel = QStringLiteral("API Latency:");
    // This text, the class text and the colour all derive from one latencyMs value; the spread has
    // its own input.
    QString latencyValue;
    QString latencyClassText;
    QColor latencyColor;
    // "p50 212 ms · p95 480 ms" over the latest requests; empty before any.
    QString latencySpread;

    QString aiCardTitle = QStringLiteral("AI & Autonomy");
    // Whether the card is open is page state handed in with each build, so a rebuild keeps it only
    // if the caller passes it again.
    bool aiExpanded = false;
    QString aiLabel = QStringLiteral("AI Optimization:");
    bool aiEnabled = false;
    QString consentLabel = QStringLiteral("Consent Status:");
    QString consentValue;
    // Chosen from the same granted flag as consentValue; an unknown consent therefore gets the
    // failure colour, at 0.9 opacity.
    QColor consentColor;
    // Shares its name with the function that words a level. buildView is not a member of this
    // struct, so an unqualified call there still finds the function; the same goes for
    // endpointLabel, regionLabel, fallbackLabel and signOutLabel.
    QString autonomyLabel = QStringLiteral("Autonomy Level:");
    QString autonomyValue;
    QString autonomyTip = QStringLiteral(
        "Tip: \u201CFully autonomous\u201D requires consent and is best for always-on optimization.");

    QString networkCardTitle = QStringLiteral("Network & Reliability");
    bool networkExpanded = false;
    QString endpointLabel = QStringLiteral("Active Endpoint:");
    // Worked out from the summary and the API base URL together, while region and fallback use the
    // summary alone.
    QString endpointValue;
    QString regionLabel = QStringLiteral("Region:");
    QString regionValue;
    QString fallbackLabel = QStringLiteral("Fallback:");
    QString fallbackValue;
    bool advancedMode = false;
    QString rawPayloadLabel = QStringLiteral("Show Raw Oracle Payloads");
    QString rawPayloadTitle = QStringLiteral("Raw payload");
    QString copyLabel = QStringLiteral("Copy");
    QString closeLabel = QStringLiteral("Close");
    QString simulateLatencyLabel = QStringLiteral("Simulate High Latency");

    QString supportLink = QStringLiteral("Still need help? Contact Kelvora support.  \u203A");
    // Has no default because its wording depends on the user's e-mail.
    QString signOutLabel;
    bool signingOut = false;
    QString termsLabel = QStringLiteral("Terms of Service");
    QString privacyLabel = QStringLiteral("Privacy Policy");

    QString pollingSheetTitle = QStringLiteral("Polling Interval");
    QString pollingSheetNote = QStringLiteral("Higher frequency may increase power usage.");
    QString autonomySheetTitle = QStringLiteral("Autonomy Level");
    QString okLabel = QStringLiteral("OK");
    // The current option of each sheet; -1 when the stored value is none of them.
    int pollingIndex = -1;
    // Cast straight from the enum without a lookup, so it has to match the row order of the
    // autonomy sheet.
    int autonomyIndex = -1;

    // Compares fixed wording, values, flags and colours alike; a rebuild from unchanged inputs can
    // thus be recognised as no change.
    bool operator==(const SettingsView &) const = default;
};

// What the page is built from: the cells' values and the page's own state.
struct SettingsInputs
{
    // Held by value, so a build works on a snapshot of the settings.
    SettingsState settings;
    std::optional<bool> consentAllowed;  // none counts as not granted
    std::optional<QString> userEmail;    // none: no signed-in user
    QString apiBaseUrl;
    // When empty, the endpoint, region and fallback helpers are given a null summary.
    std::optional<DeviceSummary> summary;
    // An empty value is passed on as it is, not replaced by 0, so the helpers can tell "not
    // measured" from a very fast answer.
    std::optional<int> latencyMs;
    std::optional<LatencySpread> latencySpread;
    // From here on the flags are the page's own state; buildView copies them into the view
    // unchanged.
    bool aiExpanded = false;
    bool networkExpanded = false;
    bool deletingHistory = false;
    bool exportingLogs = false;
    bool signingOut = false;
};

// The complete result of one build. The option rows sit beside the view because QML reads them
// through properties of their own, not through settings.view.
struct SettingsPage
{
    SettingsView view;
    // In the order of pollingChoices(), so view.pollingIndex is also a position in this list.
    QList<PollingOption> pollingOptions;
    // One row for each of the three levels buildView lists.
    QList<AutonomyOption> autonomyOptions;

    bool operator==(const SettingsPage &) const = default;
};

// The intervals the sheet offers, in order.
const QList<int> &pollingChoices();

// Reads inputs only during the call; the returned page keeps no pointer or reference to it.
SettingsPage buildView(const SettingsInputs &inputs);

// The texts of the page's simple dialogs: title, then message.
struct DialogText
{
    QString title;
    QString message;
    bool operator==(const DialogText &) const = default;
};
// This and the next two return fixed text only and start no action.
DialogText supportDialog();
DialogText privacyDialog();
DialogText simulateLatencyDialog();
// The latest summary as the server sent it, as indented JSON; "No summary
// yet" before the first.
QString rawPayloadText(const std::optional<DeviceSummary> &summary);
// Told after the advanced mode was flipped; `wasOn` is the mode before.
DialogText advancedModeDialog(bool wasOn);

} // namespace settings
