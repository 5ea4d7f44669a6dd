#pragma once

#include "features/common/screen_model.h"
#include "features/sell_kvt/sell_kvt_view.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

// View model of the token sale page: the selected hub's KVT balance and the
// way to the payout-provider setup.
class SellKvtModel : public ScreenModel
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
    void publish(sell_kvt::SellKvtView next);

    sell_kvt::SellKvtInputs m_inputs;
    sell_kvt::SellKvtView m_view;
};
