#pragma once

#include "features/common/screen_model.h"
#include "features/common/row_list_model.h"
#include "features/devices/devices_view.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

// View model of the devices screen: the selected hub with its live state,
// every hub of the account (searchable), and the ways to the setup flows.
class DevicesModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(devices::DevicesView view READ view NOTIFY viewChanged)
    // The hubs under "Devices", patched in place.
    Q_PROPERTY(RowListModelBase *rows READ rows CONSTANT)

public:
    explicit DevicesModel(QObject *parent = nullptr);

    const devices::DevicesView &view() const { return m_view; }
    RowListModel<devices::DeviceRow> *rows() { return &m_rows; }

    Q_INVOKABLE void search(const QString &text);
    // Selects the hub of that row (restarting its summary feed once) and
    // goes home. Ignored once a hub was chosen: the page is on its way out.
    Q_INVOKABLE void choose(int row);
    Q_INVOKABLE void openDevicePicker();
    Q_INVOKABLE void openConsent();
    Q_INVOKABLE void pairNewHub();
    Q_INVOKABLE void findInverter();
    Q_INVOKABLE void openOnboarding();

signals:
    // Only when something shown above the list changed.
    void viewChanged();

private:
    void rebuild();
    void publish(devices::DevicesPage next);

    devices::DevicesInputs m_inputs;

    devices::DevicesView m_view;
    RowListModel<devices::DeviceRow> m_rows;
    bool m_chosen = false;
};
