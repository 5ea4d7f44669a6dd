/*
 * Runs the setup page as a small state machine: each change goes into m_state, and rebuild() then
 * makes a new view from it. The wallet step and the setup step are coroutines that raise a flag,
 * wait, lower it and record the outcome. Setup needs a connected wallet first.
 */
#include "features/transak_setup/transak_setup_model.h"

#include "app/app_providers.h"
#include "app/app_router.h"
#include "app/transak_state.h"
#include "features/common/view_update.h"

#include <QCoroTimer>

#include <chrono>

TransakSetupModel::TransakSetupModel(QObject *parent) : ScreenModel(parent)
{
    rebuild();
}

void TransakSetupModel::rebuild()
{
    publish(transak_setup::buildView(m_state));
}

void TransakSetupModel::publish(transak_setup::TransakSetupView next)
{
    updateIfChanged(m_view, std::move(next), this, &TransakSetupModel::viewChanged);
}

void TransakSetupModel::setEmail(const QString &email)
{
    m_state.email = email;
    rebuild();
}

void TransakSetupModel::setCountry(const QString &country)
{
    if (!transak_setup::countries().contains(country))
        return;
    m_state.country = country;
    rebuild();
}

void TransakSetupModel::connectWallet()
{
    if (m_state.connecting || m_state.settingUp)
        return;
    runConnect();
}

QCoro::Task<> TransakSetupModel::runConnect()
{
    // Checked again because runConnect is public and can be started without connectWallet.
    if (m_state.connecting || m_state.settingUp)
        co_return;
    // The page may be destroyed during the wait, so no member may be touched after co_await until
    // this guard has been tested.
    const PageGuard<TransakSetupModel> self(this);
    m_state.connecting = true;
    rebuild();
    co_await QCoro::sleepFor(std::chrono::milliseconds(kConnectMs));
    if (!self)
        co_return;
    m_state.connecting = false;
    m_state.walletConnected = true;
    rebuild();
    toast(QStringLiteral("Wallet connected (placeholder)."));
}

void TransakSetupModel::setupTransak()
{
    if (m_state.settingUp)
        return;
    runSetup();
}

QCoro::Task<> TransakSetupModel::runSetup()
{
    if (m_state.settingUp)
        co_return;
    // Tested before settingUp is raised, so leaving here has no flag to undo.
    if (!m_state.walletConnected) {
        toast(QStringLiteral("Please connect wallet first."));
        co_return;
    }
    const PageGuard<TransakSetupModel> self(this);
    m_state.settingUp = true;
    rebuild();
    co_await QCoro::sleepFor(std::chrono::milliseconds(kSetupMs));
    // A page closed meanwhile records nothing.
    if (!self)
        co_return;
    m_state.settingUp = false;
    rebuild();
    // Completion is recorded before navigating, so it is already in place when the next page
    // opens.
    controller(transakSetupProvider)->markReady();
    read(appRouterProvider)->go(QStringLiteral("/sell-kvt"));
}

void TransakSetupModel::back()
{
    if (m_state.settingUp)
        return;
    navigateBack(QStringLiteral("/rewards"));
}
