#pragma once

#include <optional>

#include <QString>

#include "core/state/cells.h"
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

// Owns the session: restores a stored one at start, opens one on sign-in,
// closes it on sign-out, keeping the stored token and the selected hub in
// step.
class AuthController : public AsyncController<AuthSessionState>
{
    Q_OBJECT
public:
    AuthController() = default;

    // Fails with the failed step's error (stored in the cell as well).
    QCoro::Task<AuthSessionState> signIn(QString email, QString password);
    // Never fails because of the API: the local session always closes.
    QCoro::Task<void> logout();

protected:
    QCoro::Task<AuthSessionState> build() override;

private:
    QCoro::Task<void> persistToken(QString token);
    QCoro::Task<void> restoreSelectedDevice(AppUser user);
};

extern const AsyncControllerProvider<AuthController> authControllerProvider;
