#pragma once

#include "core/state/cell_watcher.h"
#include "features/sell_kvt/sell_kvt_view.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

// View model of the token sale page: the selected hub's KVT balance and the
// way to the payout-provider setup.
class SellKvtModel : public CellWatcher
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(sell_kvt::SellKvtView view READ view NOTIFY viewChanged)

public:
    explicit SellKvtModel(QObject *parent = nullptr);

    const sell_kvt::SellKvtView &view() const { return m_view; }

    Q_INVOKABLE void openTransakSetup();
    // Pops when there is a page to return to, otherwise goes to the rewards page.
    Q_INVOKABLE void back();

signals:
    void viewChanged();

private:
    void rebuild();

    LoadState::Value m_page = LoadState::Loading;
    QString m_selectedDeviceId;
    std::optional<DeviceSummary> m_summary; // value or null
    sell_kvt::SellKvtView m_view;
};
