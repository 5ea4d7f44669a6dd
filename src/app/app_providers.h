#pragma once

#include <memory>

#include "app/app_env.h"
#include "core/state/cells.h"

class AppRouter;
class ToastCenter;

// The build-time environment. Its own computation fails: main() always
// overrides it with the AppEnv it built.
extern const Provider<AppEnv> appEnvProvider;

// The router, built once on first use and kept for the whole run.
extern const Provider<std::shared_ptr<AppRouter>> appRouterProvider;

// Where view models ask for a toast, kept for the whole run; the root
// window's ToastHost shows them (QML reads the root scope's as Toasts).
extern const Provider<std::shared_ptr<ToastCenter>> toastCenterProvider;

// The router of the program's root scope (QML singletons and view models).
AppRouter *rootAppRouter();
