/*
 * Turns the page's two buttons into router navigation; with an empty action path the second does
 * nothing.
 */
#include "features/placeholder/mobile_placeholder_model.h"

#include "app/app_providers.h"
#include "app/app_router.h"

void MobilePlaceholderModel::back()
{
    navigateBack(QStringLiteral("/home"));
}

void MobilePlaceholderModel::openAction()
{
    if (!m_actionPath.isEmpty())
        read(appRouterProvider)->go(m_actionPath);
}
