#include "core/network/api_exception.h"

ApiException::ApiException(QString message)
    : m_message(std::move(message)), m_what(toString().toUtf8())
{
}

QString ApiException::toString() const
{
    return QStringLiteral("Exception: ") + m_message;
}
