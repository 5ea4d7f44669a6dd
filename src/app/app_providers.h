#pragma once

#include <memory>

#include "app/app_env.h"
#include "core/state/cells.h"

class AppRouter;

// The build-time environment. Its own computation fails: main() always
// overrides it with the AppEnv it built.
extern const Provider<AppEnv> appEnvProvider;

// The router, built once on first use and kept for the whole run.
extern const Provider<std::shared_ptr<AppRouter>> appRouterProvider;

// The router of the program's root scope (QML singletons and view models).
AppRouter *rootAppRouter();
