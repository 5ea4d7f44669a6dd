#include "repositories/auth_repository.h"

#include "models/json_helpers.h"

namespace {

ApiClient::Headers bearer(const QString &token)
{
    return {{QByteArrayLiteral("Authorization"), "Bearer " + token.toUtf8()}};
}

// Awaits a request, turning its ApiError into the API's ApiException.
QCoro::Task<ApiResponse> mapped(QCoro::Task<ApiResponse> request)
{
    try {
        co_return co_await std::move(request);
    } catch (const ApiError &error) {
        AuthRepository::throwApiError(error);
    }
}

} // namespace

AuthRepository::AuthRepository(std::shared_ptr<ApiClient> client) : m_client(std::move(client)) {}

// Each call starts its request before its first suspension and touches no
// member afterwards, so the repository may go away meanwhile.
//
// Requests are started in a statement of their own: GCC 12 destroys some
// temporaries of a co_await expression twice (seen with an Options
// argument), so a co_await here only ever names a local task.

QCoro::Task<AuthResult> AuthRepository::login(QString email, QString password) const
{
    const QJsonObject body{{QStringLiteral("email"), email}, {QStringLiteral("password"), password}};
    QCoro::Task<ApiResponse> request = mapped(m_client->post(QStringLiteral("/v1/app/auth/login"), body));
    const ApiResponse response = co_await std::move(request);
    co_return AuthResult::fromJson(json::requireObject(response.body.json(), QStringLiteral("The login response")));
}

QCoro::Task<AppUser> AuthRepository::me(QString token) const
{
    QCoro::Task<ApiResponse> request =
        mapped(m_client->get(QStringLiteral("/v1/app/auth/me"), {.headers = bearer(token)}));
    const ApiResponse response = co_await std::move(request);
    const QJsonObject body = json::requireObject(response.body.json(), QStringLiteral("The account response"));
    co_return AppUser::fromJson(json::objectOrEmpty(body, QStringLiteral("user")));
}

QCoro::Task<> AuthRepository::logout(QString token) const
{
    QCoro::Task<ApiResponse> request = mapped(m_client->post(
        QStringLiteral("/v1/app/auth/logout"), std::nullopt, {.headers = bearer(token)}));
    co_await std::move(request);
}

QCoro::Task<> AuthRepository::requestPasswordReset(QString email) const
{
    const QJsonObject body{{QStringLiteral("email"), email}};
    QCoro::Task<ApiResponse> request =
        mapped(m_client->post(QStringLiteral("/v1/app/auth/password/forgot"), body));
    co_await std::move(request);
}

QCoro::Task<> AuthRepository::resetPassword(QString token, QString password,
                                            QString confirmPassword) const
{
    const QJsonObject body{{QStringLiteral("token"), token},
                           {QStringLiteral("password"), password},
                           {QStringLiteral("confirm_password"), confirmPassword}};
    QCoro::Task<ApiResponse> request =
        mapped(m_client->post(QStringLiteral("/v1/app/auth/password/reset"), body));
    co_await std::move(request);
}

ApiException AuthRepository::toApiException(const ApiError &error)
{
    if (error.statusCode()) {
        const QJsonValue body = error.responseBody().json();
        if (body.isObject()) {
            const QJsonValue detail = body.toObject().value(QLatin1String("detail"));
            if (!json::isAbsent(detail)) {
                const QString text = json::textOf(detail).trimmed();
                if (!text.isEmpty())
                    return ApiException(text, error.statusCode());
            }
        }
        return ApiException(QStringLiteral("http_") + QString::number(*error.statusCode()),
                            error.statusCode());
    }
    const QString message = error.message().value_or(QString()).trimmed();
    if (!message.isEmpty())
        return ApiException(message);
    return ApiException(QStringLiteral("request_failed"));
}

void AuthRepository::throwApiError(const ApiError &error)
{
    throw toApiException(error);
}
