#include "app/app_providers.h"

#include "app/app_router.h"

AppRouter *rootAppRouter()
{
    static AppRouter *router = new AppRouter(QString());
    return router;
}
