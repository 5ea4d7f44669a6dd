#include "app/auth_state.h"

#include <QPointer>

#include "app/app_providers.h"
#include "app/device_state.h"
#include "core/network/api_exception.h"
#include "core/storage/credential_store.h"
#include "repositories/repository_providers.h"

QCoro::Task<AuthSessionState> AuthController::build()
{
    QPointer<AuthController> self(this);
    const AppEnv env = ref().read(appEnvProvider);
    CredentialStore store;

    std::optional<QString> stored;
    try {
        if (env.appKey.trimmed().isEmpty()) {
            auto removal = store.remove();
            co_await std::move(removal);
        } else {
            auto lookup = store.get();
            stored = co_await std::move(lookup);
        }
    } catch (...) {
        // An unreadable credential store starts the program signed out, as any failed restore does.
        stored.reset();
    }
    if (!self)
        co_return AuthSessionState::signedOut();

    const QString token = stored.value_or(QString()).trimmed();
    if (token.isEmpty()) {
        ref().controller(selectedDeviceProvider)->clear();
        co_return AuthSessionState::signedOut();
    }

    bool restored = false;
    AppUser account;
    try {
        auto repository = ref().read(authRepositoryProvider);
        auto fetch = repository->me(token);
        account = co_await std::move(fetch);
        if (!self)
            co_return AuthSessionState::signedOut();
        auto choose = restoreSelectedDevice(account);
        co_await std::move(choose);
        restored = true;
    } catch (...) {
    }
    if (!self)
        co_return AuthSessionState::signedOut();
    if (restored)
        co_return AuthSessionState{token, account};

    try {
        auto removal = store.remove();
        co_await std::move(removal);
    } catch (...) {
    }
    if (self)
        ref().controller(selectedDeviceProvider)->clear();
    co_return AuthSessionState::signedOut();
}

QCoro::Task<AuthSessionState> AuthController::signIn(QString email, QString password)
{
    QPointer<AuthController> self(this);
    setState(AsyncValue<AuthSessionState>::loading());
    try {
        auto repository = ref().read(authRepositoryProvider);
        auto login = repository->login(email, password);
        const AuthResult result = co_await std::move(login);
        // A session without a token would open an empty console that forgets
        // the user at the next start: treat it as a failed sign-in.
        if (result.token.trimmed().isEmpty())
            throw ApiException(QStringLiteral("missing_token"));
        auto persist = persistToken(result.token);
        co_await std::move(persist);
        if (!self)
            co_return AuthSessionState{result.token, result.user};
        auto choose = restoreSelectedDevice(result.user);
        co_await std::move(choose);
        const AuthSessionState session{result.token, result.user};
        if (self)
            setState(AsyncValue<AuthSessionState>::data(session));
        co_return session;
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        if (self)
            setState(AsyncValue<AuthSessionState>::error(failure));
        std::rethrow_exception(failure);
    }
}

QCoro::Task<void> AuthController::logout()
{
    QPointer<AuthController> self(this);
    const AuthSessionState *current = state().valuePtr();
    const QString token = current ? current->token.value_or(QString()) : QString();
    if (!token.isEmpty()) {
        try {
            auto repository = ref().read(authRepositoryProvider);
            auto call = repository->logout(token);
            co_await std::move(call);
        } catch (...) {
            // The local session closes whatever the server says.
        }
        if (!self)
            co_return;
    }

    std::exception_ptr storeFailure;
    try {
        CredentialStore store;
        auto removal = store.remove();
        co_await std::move(removal);
    } catch (...) {
        storeFailure = std::current_exception();
    }
    if (!self)
        co_return;
    ref().controller(selectedDeviceProvider)->clear();
    setState(AsyncValue<AuthSessionState>::data(AuthSessionState::signedOut()));
    // Signed out locally either way, but a token left in the store would
    // come back at the next start: the caller must hear of it.
    if (storeFailure)
        std::rethrow_exception(storeFailure);
}

QCoro::Task<void> AuthController::persistToken(QString token)
{
    CredentialStore store;
    auto write = store.set(token);
    co_await std::move(write);
}

QCoro::Task<void> AuthController::restoreSelectedDevice(AppUser user)
{
    auto choose = ref().controller(selectedDeviceProvider)->restoreForUser(user.defaultDeviceId, user.devices);
    co_await std::move(choose);
}

const AsyncControllerProvider<AuthController> authControllerProvider =
    asyncControllerProvider<AuthController>(KeepAlive);
