/*
 * Defines the app-wide providers, all kept alive, and a shortcut to the root scope's router.
 */
#include "app/app_providers.h"

#include <stdexcept>

#include "app/app_router.h"
#include "app/toast_center.h"

const Provider<AppEnv> appEnvProvider = computedProvider([](Ref &) -> AppEnv {
    throw std::logic_error("appEnvProvider must be overridden in main()");
}, KeepAlive);

const Provider<std::shared_ptr<AppRouter>> appRouterProvider = computedProvider(
    [](Ref &) { return std::make_shared<AppRouter>(); }, KeepAlive);

const Provider<std::shared_ptr<ToastCenter>> toastCenterProvider =
    computedProvider([](Ref &) { return ToastCenter::make(); }, KeepAlive);

AppRouter *rootAppRouter()
{
    // The assertion vanishes in release builds, so the root scope must exist before this is
    // called.
    Scope *scope = Scope::root();
    Q_ASSERT_X(scope, "rootAppRouter", "no root scope");
    // A borrowed pointer: the provider keeps ownership.
    return scope->read(appRouterProvider).get();
}
