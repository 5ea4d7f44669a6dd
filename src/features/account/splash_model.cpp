#include "features/account/splash_model.h"

#include <QTimer>

#include "app/app_providers.h"
#include "app/app_router.h"
#include "app/auth_state.h"
#include "features/common/view_update.h"

SplashModel::SplashModel(QObject *parent) : ScreenModel(parent)
{
    // Watching the session starts its restore on first use.
    watch(authControllerProvider, [this](const AsyncValue<AuthSessionState> &session) {
        const AuthSessionState *value = session.valuePtr();
        m_inputs = {session.isLoading(), value != nullptr, value && value->isAuthenticated()};
        rebuild();
        if (m_view.signedIn)
            goHomeAfterThisFrame();
    });
}

void SplashModel::rebuild()
{
    publish(splash::buildView(m_inputs));
}

void SplashModel::publish(splash::SplashView next)
{
    updateIfChanged(m_view, std::move(next), this, &SplashModel::viewChanged);
}

void SplashModel::goHomeAfterThisFrame()
{
    // Not from inside the change that is still being delivered: on the next
    // turn of the event loop, and only while this splash is still shown.
    QTimer::singleShot(0, this, [this] {
        if (m_view.signedIn)
            read(appRouterProvider)->go(QStringLiteral("/home"));
    });
}

void SplashModel::openSignIn()
{
    read(appRouterProvider)->go(QStringLiteral("/signin"));
}

void SplashModel::openRegister()
{
    read(appRouterProvider)->go(QStringLiteral("/register"));
}
