#include "features/account/splash_model.h"

#include <QTimer>

#include "app/app_providers.h"
#include "app/app_router.h"
#include "app/auth_state.h"
#include "app/look.h"

SplashModel::SplashModel(QObject *parent) : CellWatcher(parent)
{
    // Watching the session starts its restore on first use.
    watch(authControllerProvider, [this](const AsyncValue<AuthSessionState> &session) {
        const AuthSessionState *value = session.valuePtr();
        m_view = splash::viewFor(session.isLoading(), value != nullptr, value && value->isAuthenticated());
        emit sessionChanged();
        if (m_view.signedIn)
            goHomeAfterThisFrame();
    });
}

void SplashModel::goHomeAfterThisFrame()
{
    // Not from inside the change that is still being delivered: on the next
    // turn of the event loop, and only while this splash is still shown.
    QTimer::singleShot(0, this, [this] {
        if (m_view.signedIn)
            rootAppRouter()->go(QStringLiteral("/home"));
    });
}

void SplashModel::setWindowWidth(qreal width)
{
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
