/*
 * Prepares the prefixed UTF-8 text at construction, so what() only returns a pointer.
 */
#include "models/decoding_error.h"

// m_message must stay declared before m_what, because toString() reads it.
DecodingError::DecodingError(QString message)
    : m_message(std::move(message)), m_what(toString().toUtf8())
{
}

QString DecodingError::toString() const
{
    return QStringLiteral("DecodingError: ") + m_message;
}
