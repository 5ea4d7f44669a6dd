#include "app/toast_center.h"

#include <QJSEngine>

ToastCenter *ToastCenter::instance()
{
    static ToastCenter *center = new ToastCenter;
    return center;
}

ToastCenter *ToastCenter::create(QQmlEngine *, QJSEngine *)
{
    QJSEngine::setObjectOwnership(instance(), QJSEngine::CppOwnership);
    return instance();
}
