#pragma once

#include "core/network/response_body.h"

#include <QByteArray>
#include <QString>

#include <exception>
#include <optional>

// The failure of one request. Screens read its text form; the device API
// passes it on unchanged, the authentication API maps it to ApiException.
class ApiError : public std::exception
{
public:
    enum class Kind {
        ConnectionTimeout,
        SendTimeout,
        ReceiveTimeout,
        BadCertificate,
        BadResponse,
        Cancelled,
        ConnectionError,
        Unknown,
    };

    explicit ApiError(Kind kind, std::optional<QString> message = std::nullopt,
                      std::optional<int> statusCode = std::nullopt, ResponseBody responseBody = {},
                      std::optional<QString> cause = std::nullopt);

    Kind kind() const noexcept { return m_kind; }
    // The HTTP status when a response came (bad response).
    std::optional<int> statusCode() const noexcept { return m_statusCode; }
    // The body of a bad response, decoded like a successful one.
    const ResponseBody &responseBody() const noexcept { return m_responseBody; }
    const std::optional<QString> &message() const noexcept { return m_message; }
    // The text form of the underlying error, e.g. the socket error.
    const std::optional<QString> &cause() const noexcept { return m_cause; }

    // "ApiError [<kind words>]: <message>", then "\nError: <cause>" only
    // when there is a cause. The response body is never part of it.
    QString toString() const;
    // toString() as UTF-8.
    const char *what() const noexcept override { return m_what.constData(); }

    // "connection timeout", "send timeout", "receive timeout",
    // "bad certificate", "bad response", "request cancelled",
    // "connection error", "unknown".
    static QString kindWords(Kind kind);

private:
    Kind m_kind;
    std::optional<QString> m_message;
    std::optional<int> m_statusCode;
    ResponseBody m_responseBody;
    std::optional<QString> m_cause;
    QByteArray m_what;
};
