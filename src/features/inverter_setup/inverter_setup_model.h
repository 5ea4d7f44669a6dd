#pragma once

#include "features/common/screen_model.h"
#include "features/common/row_list_model.h"
#include "features/inverter_setup/inverter_setup_view.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <optional>

// View model of the inverter LAN setup page: what the hub found on its
// network, the inverter families to choose from by hand, and a single-flight
// save of the choice into the hub's onboarding profile.
class InverterSetupModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(inverter_setup::InverterSetupView view READ view NOTIFY viewChanged)
    Q_PROPERTY(RowListModelBase *discovered READ discovered CONSTANT)
    Q_PROPERTY(RowListModelBase *manual READ manual CONSTANT)
    // The hub the route names; used only while no hub is selected.
    Q_PROPERTY(QString routeDeviceId READ routeDeviceId WRITE setRouteDeviceId)

public:
    static constexpr int kHomeDelayMs = 450;
    static constexpr int kScanRecheckMs = 4000;

    explicit InverterSetupModel(QObject *parent = nullptr);

    const inverter_setup::InverterSetupView &view() const { return m_view; }
    RowListModel<inverter_setup::SourceOption> *discovered() { return &m_discovered; }
    RowListModel<inverter_setup::SourceOption> *manual() { return &m_manual; }
    QString routeDeviceId() const { return m_inputs.routeDeviceId; }
    void setRouteDeviceId(const QString &id);
    const inverter_setup::PageState &state() const { return m_inputs.state; }
    // How long a scanning hub is left alone before the page looks again.
    void setScanRecheckMs(int ms) { m_scanRecheck.setInterval(ms); }

    // The selected hub, else the route's hub; trimmed.
    QString deviceId() const;

    // Fetches the discovery document; ignored while one is on its way and
    // when there is no hub.
    QCoro::Task<> loadDiscovery();
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void refreshFromKeyboard(bool autoRepeat);
    // Starts the summary feed again after it failed before this hub's summary
    // came (Save waits for it); changes nothing otherwise.
    Q_INVOKABLE void retrySummary();

    Q_INVOKABLE void chooseDiscovered(int row);
    Q_INVOKABLE void chooseManual(int row);
    // Up / Down: the next or previous option, discovered ones first.
    Q_INVOKABLE void moveChoice(int step);

    // Sends the choice; ignored while a save runs and while the selected
    // hub's summary has not been seen.
    QCoro::Task<> saveSelection();
    Q_INVOKABLE void save();
    Q_INVOKABLE void saveFromKeyboard(bool autoRepeat);

    // Pops when there is a page to return to, otherwise goes home.
    Q_INVOKABLE void back();
    Q_INVOKABLE void later();

signals:
    // Only when something shown above the lists changed.
    void viewChanged();

private:
    void rebuild();
    void publish(inverter_setup::InverterSetupPage next);
    void setStatus(const QString &message, bool ok);

    inverter_setup::InverterSetupInputs m_inputs;
    // The sources of the last discovery answer, row by row.
    QList<QJsonObject> m_discoveredEntries;
    QList<QJsonObject> m_manualEntries;

    inverter_setup::InverterSetupView m_view;
    RowListModel<inverter_setup::SourceOption> m_discovered;
    RowListModel<inverter_setup::SourceOption> m_manual;
    QTimer m_scanRecheck;
};
