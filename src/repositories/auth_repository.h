#pragma once

#include "core/network/api_client.h"
#include "core/network/api_error.h"
#include "core/network/api_exception.h"
#include "models/auth_models.h"

#include <QCoroTask>

#include <memory>

// The account endpoints. Every failed request comes out as ApiException
// (see throwApiError); a body that is not the object a call needs comes out
// as DecodingError; other errors pass through unchanged.
//
// Cheap to build: it only holds its client. The client normally carries the
// application key but no bearer token; the calls that need the session
// token send it themselves.
class AuthRepository
{
public:
    explicit AuthRepository(std::shared_ptr<ApiClient> client);

    // POST /v1/app/auth/login {"email", "password"}: values sent unchanged.
    QCoro::Task<AuthResult> login(QString email, QString password) const;
    // GET /v1/app/auth/me with the token; the account from the body's "user"
    // (an empty account when "user" is absent or null).
    QCoro::Task<AppUser> me(QString token) const;
    // POST /v1/app/auth/logout with the token and no body; the answer is ignored.
    QCoro::Task<> logout(QString token) const;
    // POST /v1/app/auth/password/forgot {"email"}.
    QCoro::Task<> requestPasswordReset(QString email) const;
    // POST /v1/app/auth/password/reset {"token", "password", "confirm_password"}.
    QCoro::Task<> resetPassword(QString token, QString password, QString confirmPassword) const;

    const std::shared_ptr<ApiClient> &client() const noexcept { return m_client; }

    // The code a failed request stands for; the first rule that applies wins:
    // 1. a response whose body is a JSON object with a non-null "detail":
    //    its text form (json::textOf), trimmed, when not empty;
    // 2. a response (status code present): "http_" + the status;
    // 3. the error's message, trimmed, when present and not empty;
    // 4. "request_failed".
    static ApiException toApiException(const ApiError &error);
    // Throws toApiException(error).
    [[noreturn]] static void throwApiError(const ApiError &error);

private:
    std::shared_ptr<ApiClient> m_client;
};
