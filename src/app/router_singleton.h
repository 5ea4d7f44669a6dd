#pragma once

#include <QQmlEngine>

#include "app/app_router.h"

// Hands QML the router of the root scope as the singleton `Router`.
struct RouterSingleton
{
    Q_GADGET
    QML_FOREIGN(AppRouter)
    QML_NAMED_ELEMENT(Router)
    QML_SINGLETON

public:
    static AppRouter *create(QQmlEngine *, QJSEngine *);
};
