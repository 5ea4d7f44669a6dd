#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include <QString>

#include "core/state/cells.h"
#include "core/storage/credential_store.h"
#include "models/auth_models.h"

// The signed-in session: the token the API issued and its account.
struct AuthSessionState
{
    std::optional<QString> token;
    std::optional<AppUser> user;

    static AuthSessionState signedOut() { return {}; }
    // A non-empty token (not trimmed for this test) and an account.
    bool isAuthenticated() const { return token.has_value() && !token->isEmpty() && user.has_value(); }

    friend bool operator==(const AuthSessionState &, const AuthSessionState &) = default;
};

// The time limits of the session's own steps (each call to the credential
// store has the limit of the store its cell gives).
struct SessionTimeLimits
{
    // The whole best-effort sign-out request to the server.
    std::chrono::milliseconds serverSignOut{5000};
};

// The credential-store entry that keeps the session token: the program's
// own entry; tests give each process one of its own.
extern const Provider<CredentialStore> credentialStoreProvider;

// Owns the session: restores a stored one at start, opens one on sign-in,
// closes it on sign-out, keeping the stored token and the selected hub in
// step.
//
// The stored token goes only when the server rejects it (401, 403) or the
// user signs out: a restore that cannot reach the server or the credential
// store starts signed out and leaves it for the next start.
class AuthController : public AsyncController<AuthSessionState>
{
    Q_OBJECT
public:
    explicit AuthController(SessionTimeLimits limits = {}) : m_limits(limits) { }

    // Fails with the failed step's error (stored in the cell as well).
    QCoro::Task<AuthSessionState> signIn(QString email, QString password);
    // After a feed's 401: asks the server about the session once; when it
    // refuses it too (401), the session has ended: the stored token goes,
    // the session closes, sign-in opens with the account's e-mail and says
    // why (sessionEndedProvider). Anything else leaves the session as it is.
    // One check at a time; a sign-in or sign-out meanwhile wins.
    QCoro::Task<void> checkSession();
    // Removes the stored token and closes the local session, then tells the
    // server without waiting for it. Never fails because of the API; fails
    // when the token could not be removed from the store.
    QCoro::Task<void> logout();

protected:
    QCoro::Task<AuthSessionState> build() override;

private:
    QCoro::Task<void> restoreSelectedDevice(AppUser user);
    // Read before an operation's first wait: a later read may find the cell gone.
    CredentialStore credentialStore() const { return ref().read(credentialStoreProvider); }
    // The session as it stands, for a restore that a sign-in or sign-out overtook.
    AuthSessionState currentSession() const;

    SessionTimeLimits m_limits;
    std::uint64_t m_operations = 0; // sign-ins and sign-outs begun
    bool m_checking = false;
};

extern const AsyncControllerProvider<AuthController> authControllerProvider;

// Why sign-in opened by itself: the ended session's e-mail, for the form to
// keep; taken (set back to none) by the sign-in page that shows it.
struct SessionEnd
{
    QString email;

    friend bool operator==(const SessionEnd &, const SessionEnd &) = default;
};
extern const SettableProvider<std::optional<SessionEnd>> sessionEndedProvider;
