#include "app/auth_state.h"

#include <QPointer>

#include "app/app_providers.h"
#include "app/app_router.h"
#include "app/device_state.h"
#include "app/first_frame_gate.h"
#include "core/logging/log_categories.h"
#include "core/network/access_refused.h"
#include "core/network/api_client.h"
#include "core/network/api_error.h"
#include "core/network/api_exception.h"
#include "core/storage/credential_store.h"
#include "app/providers/repository_providers.h"

namespace {

// Best effort: the local session is already closed, nothing waits for this.
QCoro::Task<void> tellServerSignedOut(std::shared_ptr<AuthRepository> repository, QString token)
{
    try {
        QCoro::Task<> call = repository->logout(token);
        co_await std::move(call);
    } catch (...) {
    }
}

// A restore that cannot remove the token still starts signed out; the next
// start tries again.
QCoro::Task<void> forgetStoredToken(CredentialStore store)
{
    try {
        auto removal = store.remove();
        co_await std::move(removal);
    } catch (...) {
    }
}

} // namespace

AuthSessionState AuthController::currentSession() const
{
    const AuthSessionState *session = state().valuePtr();
    return session ? *session : AuthSessionState::signedOut();
}

QCoro::Task<AuthSessionState> AuthController::build()
{
    QPointer<AuthController> self(this);
    const AppEnv env = ref().read(appEnvProvider);
    const CredentialStore store = credentialStore();
    // A sign-in or sign-out begun meanwhile owns the session (and the
    // stored token) from then on; this restore must not undo it.
    const std::uint64_t operationsAtStart = m_operations;
    const auto overtaken = [&self, operationsAtStart] {
        return !self || self->m_operations != operationsAtStart;
    };
    const auto sessionNow = [&self] {
        return self ? self->currentSession() : AuthSessionState::signedOut();
    };

    // The store's libraries load on first use; the splash shows first.
    if (!co_await FirstFrameGate::instance().passed())
        co_return AuthSessionState::signedOut();
    if (overtaken())
        co_return sessionNow();

    if (env.appKey.trimmed().isEmpty()) {
        co_await forgetStoredToken(store);
        if (overtaken())
            co_return sessionNow();
        ref().controller(selectedDeviceProvider)->clear();
        co_return AuthSessionState::signedOut();
    }

    std::optional<QString> stored;
    try {
        auto lookup = store.get();
        stored = co_await std::move(lookup);
    } catch (...) {
        // A store that fails or does not answer is like an unreachable
        // server: start signed out and leave the token for the next start.
        co_return overtaken() ? sessionNow() : AuthSessionState::signedOut();
    }
    if (overtaken())
        co_return sessionNow();

    const QString token = stored.value_or(QString()).trimmed();
    if (token.isEmpty()) {
        ref().controller(selectedDeviceProvider)->clear();
        co_return AuthSessionState::signedOut();
    }

    std::exception_ptr failure;
    AppUser account;
    try {
        auto repository = ref().read(authRepositoryProvider);
        auto fetch = repository->me(token);
        account = co_await std::move(fetch);
        if (overtaken())
            co_return sessionNow();
        auto choose = restoreSelectedDevice(account);
        co_await std::move(choose);
    } catch (...) {
        failure = std::current_exception();
    }
    if (overtaken())
        co_return sessionNow();
    if (!failure) {
        qCInfo(lcSession, "session restored (%d hubs)", static_cast<int>(account.devices.size()));
        co_return AuthSessionState{token, account};
    }
    if (!accessRefused(failure)) {
        qCInfo(lcSession, "session not restored: the service could not confirm it; kept for the next start");
        // Offline, a time-out, a server error: start signed out, keep the
        // stored token and hub so that the next start restores them.
        co_return AuthSessionState::signedOut();
    }

    qCInfo(lcSession, "stored session refused by the service; signed out");
    co_await forgetStoredToken(store);
    if (overtaken())
        co_return sessionNow();
    ref().controller(selectedDeviceProvider)->clear();
    co_return AuthSessionState::signedOut();
}

QCoro::Task<AuthSessionState> AuthController::signIn(QString email, QString password)
{
    QPointer<AuthController> self(this);
    ++m_operations;
    setState(AsyncValue<AuthSessionState>::loading());
    try {
        const CredentialStore store = credentialStore();
        auto repository = ref().read(authRepositoryProvider);
        auto login = repository->login(email, password);
        const AuthResult result = co_await std::move(login);
        // A session without a token would open an empty console that forgets
        // the user at the next start: treat it as a failed sign-in.
        if (result.token.trimmed().isEmpty())
            throw ApiException(QStringLiteral("missing_token"));
        auto persist = store.set(result.token);
        co_await std::move(persist);
        if (!self)
            co_return AuthSessionState{result.token, result.user};
        auto choose = restoreSelectedDevice(result.user);
        co_await std::move(choose);
        const AuthSessionState session{result.token, result.user};
        qCInfo(lcSession, "signed in (%d hubs)", static_cast<int>(result.user.devices.size()));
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

QCoro::Task<void> AuthController::checkSession()
{
    const AuthSessionState session = currentSession();
    if (m_checking || !session.isAuthenticated())
        co_return;
    QPointer<AuthController> self(this);
    m_checking = true;
    const std::uint64_t operationsAtStart = m_operations;
    const CredentialStore store = credentialStore();
    bool ended = false;
    try {
        auto repository = ref().read(authRepositoryProvider);
        auto fetch = repository->me(*session.token);
        co_await std::move(fetch);
    } catch (...) {
        ended = sessionRefused(std::current_exception());
    }
    if (!self)
        co_return;
    m_checking = false;
    if (!ended || m_operations != operationsAtStart)
        co_return;

    ++m_operations;
    qCInfo(lcSession, "session ended by the service; signing out");
    co_await forgetStoredToken(store);
    if (!self)
        co_return;
    ref().controller(selectedDeviceProvider)->clear();
    ref().set(sessionEndedProvider, SessionEnd{session.user->email});
    setState(AsyncValue<AuthSessionState>::data(AuthSessionState::signedOut()));
    ref().read(appRouterProvider)->go(QStringLiteral("/signin"));
}

QCoro::Task<void> AuthController::logout()
{
    QPointer<AuthController> self(this);
    ++m_operations;
    qCInfo(lcSession, "signing out");
    const AuthSessionState *current = state().valuePtr();
    const QString token = current ? current->token.value_or(QString()) : QString();
    const AppEnv env = ref().read(appEnvProvider);
    const CredentialStore store = credentialStore();

    // Local first: a window closed right after must not leave a token that
    // signs the user back in at the next start.
    std::exception_ptr storeFailure;
    try {
        auto removal = store.remove();
        co_await std::move(removal);
    } catch (...) {
        storeFailure = std::current_exception();
    }
    if (!self)
        co_return;
    ref().controller(selectedDeviceProvider)->clear();
    setState(AsyncValue<AuthSessionState>::data(AuthSessionState::signedOut()));

    if (!token.isEmpty()) {
        const int deadlineMs = static_cast<int>(m_limits.serverSignOut.count());
        auto client = std::make_shared<ApiClient>(env.appKey, env.apiBaseUrl, QString(), deadlineMs, deadlineMs,
                                                  deadlineMs);
        client->setRequestLog(ref().read(requestLogProvider));
        auto repository = std::make_shared<AuthRepository>(std::move(client));
        tellServerSignedOut(repository, token); // not awaited
    }
    // Signed out locally either way, but a token left in the store would
    // come back at the next start: the caller must hear of it.
    if (storeFailure)
        std::rethrow_exception(storeFailure);
}

QCoro::Task<void> AuthController::restoreSelectedDevice(AppUser user)
{
    auto choose = ref().controller(selectedDeviceProvider)->restoreForUser(user.defaultDeviceId, user.devices);
    co_await std::move(choose);
}

const Provider<CredentialStore> credentialStoreProvider =
    computedProvider([](Ref &) { return CredentialStore(); }, KeepAlive);

const AsyncControllerProvider<AuthController> authControllerProvider =
    asyncControllerProvider<AuthController>(KeepAlive);

const SettableProvider<std::optional<SessionEnd>> sessionEndedProvider =
    settableProvider<std::optional<SessionEnd>>(std::nullopt, KeepAlive);
