#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// The error of the authentication API: one short code or server text.
class ApiException : public std::exception
{
public:
    explicit ApiException(QString message);

    const QString &message() const noexcept { return m_message; }

    // "Exception: <message>"
    QString toString() const;
    // toString() as UTF-8.
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QByteArray m_what;
};
