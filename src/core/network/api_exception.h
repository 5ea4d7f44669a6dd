#pragma once

#include <QByteArray>
#include <QString>

#include <exception>
#include <optional>

// The error of the authentication API: one short code or server text.
class ApiException : public std::exception
{
public:
    // statusCode: the HTTP status of the failed request, when a response came.
    explicit ApiException(QString message, std::optional<int> statusCode = std::nullopt);

    const QString &message() const noexcept { return m_message; }
    // Not part of the text form: callers tell a rejected session (401, 403)
    // from a server that is merely unwell.
    std::optional<int> statusCode() const noexcept { return m_statusCode; }

    // "Exception: <message>"
    QString toString() const;
    // toString() as UTF-8.
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    std::optional<int> m_statusCode;
    QByteArray m_what;
};
