/*
 * Gives C++ and QML the one toast object the root scope holds; it is marked C++-owned so that the
 * QML engine never deletes what a shared_ptr frees.
 */
#include "app/toast_center.h"

#include "app/app_providers.h"
#include "core/state/scope.h"

#include <QJSEngine>

std::shared_ptr<ToastCenter> ToastCenter::make()
{
    return std::shared_ptr<ToastCenter>(new ToastCenter);
}

ToastCenter *ToastCenter::instance()
{
    Scope *scope = Scope::root();
    Q_ASSERT_X(scope, "ToastCenter::instance", "no root scope");
    return scope->read(toastCenterProvider).get();
}

ToastCenter *ToastCenter::create(QQmlEngine *, QJSEngine *)
{
    QJSEngine::setObjectOwnership(instance(), QJSEngine::CppOwnership);
    return instance();
}
