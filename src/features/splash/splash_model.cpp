/*
 * Keeps the window size reported to it, derives the splash scale from that, and routes to sign-in
 * or registration.
 */
#include "features/splash/splash_model.h"

#include "app/app_providers.h"
#include "app/app_router.h"
#include "app/look.h"

SplashModel::SplashModel(QObject *parent) : QObject(parent) { }

void SplashModel::setWindowWidth(qreal width)
{
    // Skipping an unchanged width avoids a needless layoutChanged.
    if (qFuzzyCompare(width, m_windowWidth))
        return;
    m_windowWidth = width;
    emit layoutChanged();
}

void SplashModel::setWindowHeight(qreal height)
{
    if (qFuzzyCompare(height, m_windowHeight))
        return;
    m_windowHeight = height;
    emit layoutChanged();
}

qreal SplashModel::scale() const
{
    // Depends on the width alone, not the height.
    return Look::screenScale(m_windowWidth);
}

void SplashModel::openSignIn()
{
    rootAppRouter()->go(QStringLiteral("/signin"));
}

void SplashModel::openRegister()
{
    rootAppRouter()->go(QStringLiteral("/register"));
}
