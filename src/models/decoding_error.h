#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// A successful response whose JSON is not what a record needs: a body that is
// not an object, or a field of the wrong kind. Deliberately not an ApiError:
// the request itself went fine.
class DecodingError : public std::exception
{
public:
    explicit DecodingError(QString message);

    const QString &message() const noexcept { return m_message; }

    // "DecodingError: <message>"
    QString toString() const;
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QByteArray m_what;
};
