#pragma once

#include "features/common/screen_model.h"
#include "features/transak_setup/transak_setup_view.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// View model of the payout-provider setup: an optional e-mail and a country
// that go nowhere, a timed stand-in for the wallet connection, and the
// recorded completion. No request leaves this page.
class TransakSetupModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(transak_setup::TransakSetupView view READ view NOTIFY viewChanged)

public:
    static constexpr int kConnectMs = 800;
    static constexpr int kSetupMs = 900;

    explicit TransakSetupModel(QObject *parent = nullptr);

    const transak_setup::TransakSetupView &view() const { return m_view; }

    Q_INVOKABLE void setEmail(const QString &email);
    // A country that is not offered (or none) is ignored.
    Q_INVOKABLE void setCountry(const QString &country);
    // Ignored while connecting or while the setup runs.
    Q_INVOKABLE void connectWallet();
    // Asks for the wallet first; ignored while the setup runs.
    Q_INVOKABLE void setupTransak();
    // Pops when there is a page to return to, otherwise goes to the rewards
    // page; ignored while the setup runs, so its dialog cannot be left half-way.
    Q_INVOKABLE void back();

    // The two waits, for tests.
    QCoro::Task<> runConnect();
    QCoro::Task<> runSetup();

signals:
    void viewChanged();

private:
    void rebuild();
    void publish(transak_setup::TransakSetupView next);

    transak_setup::SetupState m_state;
    transak_setup::TransakSetupView m_view;
};
