/*
 * Builds its text form once, after m_message is set, so what() returns stored bytes.
 */
#include "core/network/api_exception.h"

ApiException::ApiException(QString message, std::optional<int> statusCode)
    : m_message(std::move(message)), m_statusCode(statusCode), m_what(toString().toUtf8())
{
}

QString ApiException::toString() const
{
    return QStringLiteral("Exception: ") + m_message;
}
