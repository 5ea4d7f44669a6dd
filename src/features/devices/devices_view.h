#pragma once

#include "features/common/shown_summary.h"
#include "models/device_summary.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace devices {

// What the page is built from.
struct DevicesInputs
{
    QStringList accountIds;  // the signed-in account's hubs, in order
    // The selected hub, and its summary while the feed shows data (also
    // during a refresh by invalidation); none while it loads after another
    // hub or failed.
    ShownSummary shown;
    QString search;
};

// One hub of the list. Only the selected one carries live state.
struct DeviceRow
{
    Q_GADGET
    Q_PROPERTY(QString deviceId MEMBER deviceId)
    Q_PROPERTY(QString shownId MEMBER shownId)
    Q_PROPERTY(bool selected MEMBER selected)
    Q_PROPERTY(bool online MEMBER online)
    Q_PROPERTY(QString lastSeenText MEMBER lastSeenText)
    Q_PROPERTY(QString consentText MEMBER consentText)
    Q_PROPERTY(QString statusText MEMBER statusText)
    Q_PROPERTY(QString hintText MEMBER hintText)

public:
    QString deviceId; // as the account names it, for choosing
    QString shownId;  // cut for the page
    bool selected = false;
    bool online = false;
    QString lastSeenText; // "Last seen: …" (selected row only)
    QString consentText;  // "Consent: …" (selected row only)
    QString statusText;   // "LIVE" / "Offline" (selected row), else that it is not known
    QString hintText;     // "Tap to select" (other rows only)

    bool operator==(const DeviceRow &) const = default;
};

// Every text and flag of the page above the list, fixed wording included.
struct DevicesView
{
    Q_GADGET
    QML_VALUE_TYPE(devicesView)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString searchHint MEMBER searchHint)
    Q_PROPERTY(QString searchText MEMBER searchText)
    Q_PROPERTY(bool hasSelection MEMBER hasSelection)
    Q_PROPERTY(QString emptyText MEMBER emptyText)
    Q_PROPERTY(QString selectLabel MEMBER selectLabel)
    Q_PROPERTY(QString selectedId MEMBER selectedId)
    Q_PROPERTY(bool online MEMBER online)
    Q_PROPERTY(QString lastSeenText MEMBER lastSeenText)
    Q_PROPERTY(QString statusText MEMBER statusText)
    Q_PROPERTY(QString consentPrefix MEMBER consentPrefix)
    Q_PROPERTY(QString consentValue MEMBER consentValue)
    Q_PROPERTY(QString pairLabel MEMBER pairLabel)
    Q_PROPERTY(QString findInverterLabel MEMBER findInverterLabel)
    Q_PROPERTY(QString onboardingLabel MEMBER onboardingLabel)
    Q_PROPERTY(QString listHeading MEMBER listHeading)
    Q_PROPERTY(int rowCount MEMBER rowCount)
    Q_PROPERTY(QString noticeText MEMBER noticeText)

public:
    QString title = QStringLiteral("Select a Device");
    QString searchHint = QStringLiteral("Search Hubs…");
    QString searchText; // as typed, so a rebuilt search field keeps it
    bool hasSelection = false;
    QString emptyText = QStringLiteral("No device selected yet");
    // Over the selected hub: its figures are last known, or it is offline.
    QString noticeText;
    QString selectLabel = QStringLiteral("Select");
    QString selectedId; // cut for the page
    bool online = false;
    QString lastSeenText = QStringLiteral("Last seen: —");
    QString statusText = QStringLiteral("Offline");
    QString consentPrefix = QStringLiteral("Consent: ");
    QString consentValue = QStringLiteral("—");
    QString pairLabel = QStringLiteral("Pair New Hub");
    QString findInverterLabel = QStringLiteral("Find Inverter");
    QString onboardingLabel = QStringLiteral("Return to guided onboarding");
    QString listHeading = QStringLiteral("Devices");
    int rowCount = 0;

    bool operator==(const DevicesView &) const = default;
};

struct DevicesPage
{
    DevicesView view;
    QList<DeviceRow> rows;

    bool operator==(const DevicesPage &) const = default;
};

DevicesPage buildView(const DevicesInputs &inputs, const QDateTime &now);

} // namespace devices
