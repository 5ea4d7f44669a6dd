#include "app/transak_state.h"

#include <QPointer>

#include "core/storage/preferences_store.h"

TransakSetupController::TransakSetupController() : Controller<bool>(false)
{
    restore(); // not awaited
}

void TransakSetupController::markReady()
{
    setState(true);
    persist(); // not awaited
}

QCoro::Task<void> TransakSetupController::restore()
{
    QPointer<TransakSetupController> self(this);
    try {
        QCoro::Task<PreferencesStore *> opening = PreferencesStore::instance();
        PreferencesStore *store = co_await std::move(opening);
        if (!self)
            co_return;
        setState(store->getBool(QString::fromLatin1(kReadyKey)).value_or(false));
    } catch (...) {
        // Not reported: the flag stays as it is.
    }
}

QCoro::Task<void> TransakSetupController::persist()
{
    // What was marked is written even when the page that marked it is gone.
    const bool ready = state();
    try {
        QCoro::Task<PreferencesStore *> opening = PreferencesStore::instance();
        PreferencesStore *store = co_await std::move(opening);
        QCoro::Task<void> write = store->setBool(QString::fromLatin1(kReadyKey), ready);
        co_await std::move(write);
    } catch (...) {
        // Not reported: the stored copy stays stale.
    }
}

const ControllerProvider<TransakSetupController> transakSetupProvider =
    controllerProvider<TransakSetupController>(KeepAlive);
