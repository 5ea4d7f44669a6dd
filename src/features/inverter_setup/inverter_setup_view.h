#pragma once

#include "features/inverter_setup/inverter_setup_logic.h"
#include "models/device_summary.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace inverter_setup {

// One option card: a discovered source or an inverter family.
struct SourceOption
{
    Q_GADGET
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString subtitle MEMBER subtitle)
    Q_PROPERTY(bool selected MEMBER selected)

public:
    QString title;
    QString subtitle;
    bool selected = false;

    bool operator==(const SourceOption &) const = default;
};

// What the page holds between rebuilds.
struct PageState
{
    Choice choice;
    std::optional<QJsonObject> document; // the last discovery document loaded
    bool loading = false;
    std::optional<QString> loadError;    // the failure's text form
    bool saving = false;
    std::optional<QString> statusMessage;
    bool statusOk = false;

    bool operator==(const PageState &) const = default;
};

// What the page is built from.
struct InverterSetupInputs
{
    PageState state;
    QString selectedId;    // the selected hub, trimmed; empty: none
    QString routeDeviceId; // the hub the route names, for when none is selected
    // The hub's summary once the feed has shown one; none before.
    std::optional<DeviceSummary> summary;
    // The feed failed (and is not loading again) before this hub's summary came.
    bool summaryFailed = false;
};

// Every text and flag of the page for one rebuild; QML reads it as `setup.view`.
struct InverterSetupView
{
    Q_GADGET
    QML_VALUE_TYPE(inverterSetupView)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString deviceText MEMBER deviceText)
    Q_PROPERTY(bool hasDevice MEMBER hasDevice)
    Q_PROPERTY(QString hubHeadline MEMBER hubHeadline)
    Q_PROPERTY(QString hubBody MEMBER hubBody)
    Q_PROPERTY(QString currentSourceLabel MEMBER currentSourceLabel)
    Q_PROPERTY(QString currentSource MEMBER currentSource)
    Q_PROPERTY(QString hubTransportLabel MEMBER hubTransportLabel)
    Q_PROPERTY(QString hubTransport MEMBER hubTransport)
    Q_PROPERTY(QString discoveryTitle MEMBER discoveryTitle)
    Q_PROPERTY(QString discoveryLead MEMBER discoveryLead)
    Q_PROPERTY(bool loading MEMBER loading)
    Q_PROPERTY(QString discoveryLine MEMBER discoveryLine)
    Q_PROPERTY(QString refreshLabel MEMBER refreshLabel)
    Q_PROPERTY(QString loadError MEMBER loadError)
    Q_PROPERTY(bool scanning MEMBER scanning)
    Q_PROPERTY(QString scanningText MEMBER scanningText)
    Q_PROPERTY(QString manualPanelTitle MEMBER manualPanelTitle)
    Q_PROPERTY(QString manualLead MEMBER manualLead)
    Q_PROPERTY(QString mobileTitle MEMBER mobileTitle)
    Q_PROPERTY(QString mobileBody MEMBER mobileBody)
    Q_PROPERTY(QString statusMessage MEMBER statusMessage)
    Q_PROPERTY(bool statusOk MEMBER statusOk)
    Q_PROPERTY(bool saving MEMBER saving)
    Q_PROPERTY(bool canSave MEMBER canSave)
    Q_PROPERTY(QString saveLabel MEMBER saveLabel)
    Q_PROPERTY(QString saveHint MEMBER saveHint)
    Q_PROPERTY(bool canRetrySummary MEMBER canRetrySummary)
    Q_PROPERTY(QString retryLabel MEMBER retryLabel)
    Q_PROPERTY(QString laterLabel MEMBER laterLabel)

public:
    QString title = QStringLiteral("Inverter LAN Setup");
    QString deviceText = QStringLiteral("No device selected");
    bool hasDevice = false;
    QString hubHeadline;
    QString hubBody;
    QString currentSourceLabel = QStringLiteral("Current source");
    QString currentSource;
    QString hubTransportLabel = QStringLiteral("Hub transport");
    QString hubTransport;
    QString discoveryTitle = QStringLiteral("Desktop LAN discovery");
    QString discoveryLead;
    bool loading = false;
    QString discoveryLine; // "Checking..." or "Discovery status: …"
    QString refreshLabel = QStringLiteral("Refresh");
    QString loadError; // empty: none
    bool scanning = false; // the hub is scanning: the page looks again by itself
    QString scanningText;
    QString manualPanelTitle = QStringLiteral("Choose inverter manufacturer");
    QString manualLead = QStringLiteral("If LAN discovery has not found a source yet, choose the inverter family "
                                        "manually so the hub has a starting point.");
    QString mobileTitle = QStringLiteral("Mobile-only provisioning");
    QString mobileBody = QStringLiteral("BLE, QR, and Wi-Fi handoff stay in the mobile app for now. Desktop only "
                                        "helps with post-login LAN inverter source selection.");
    QString statusMessage; // empty: none
    bool statusOk = false;
    bool saving = false;
    bool canSave = true;
    QString saveLabel = QStringLiteral("Save inverter selection");
    QString saveHint; // why Save is off; empty when it is on
    bool canRetrySummary = false; // the way out when the summary could not be loaded
    QString retryLabel = QStringLiteral("Retry");
    QString laterLabel = QStringLiteral("Do this later");

    bool operator==(const InverterSetupView &) const = default;
};

struct InverterSetupPage
{
    InverterSetupView view;
    QList<SourceOption> discovered;
    QList<SourceOption> manual;

    bool operator==(const InverterSetupPage &) const = default;
};

// The discovery status that means the hub is still looking.
bool isScanning(const std::optional<QJsonObject> &document);

// The hub the page is about: the selected one, else the route's; trimmed.
QString deviceIdOf(const InverterSetupInputs &inputs);

InverterSetupPage buildView(const InverterSetupInputs &inputs);

} // namespace inverter_setup
