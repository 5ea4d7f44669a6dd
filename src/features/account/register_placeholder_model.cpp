/*
 * Leads back from the register page by routing to /signin.
 */
#include "features/account/register_placeholder_model.h"

#include "app/app_providers.h"
#include "app/app_router.h"

void RegisterPlaceholderModel::backToSignIn()
{
    read(appRouterProvider)->go(QStringLiteral("/signin"));
}
