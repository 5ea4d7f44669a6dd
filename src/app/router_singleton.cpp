/*
 * Gives QML the existing router; C++ ownership keeps the engine from deleting it.
 */
#include "app/router_singleton.h"

#include "app/app_providers.h"

AppRouter *RouterSingleton::create(QQmlEngine *, QJSEngine *)
{
    AppRouter *router = rootAppRouter();
    QJSEngine::setObjectOwnership(router, QJSEngine::CppOwnership);
    return router;
}
