#pragma once

#include "app/auth_state.h"

#include <optional>

// A session that is there from the start, with this token and account: no
// credential store and no server asked. Tests put it in place of the
// session cell (authControllerProvider).
class FixedSession : public AuthController
{
public:
    explicit FixedSession(std::optional<QString> token = QStringLiteral("tok-1"), AppUser user = {})
        : m_token(std::move(token)), m_user(std::move(user))
    {
    }

protected:
    QCoro::Task<AuthSessionState> build() override { co_return AuthSessionState{m_token, m_user}; }

private:
    std::optional<QString> m_token;
    AppUser m_user;
};
