/*
 * Composes the text of a failed request once, at construction, and stores it as UTF-8, so what()
 * can hand out a pointer into bytes the error itself owns.
 */
#include "core/network/api_error.h"

// Members are initialised in declaration order and m_what is declared last, so toString() already
// reads a complete kind, message and cause here.
ApiError::ApiError(Kind kind, std::optional<QString> message, std::optional<int> statusCode,
                   ResponseBody responseBody, std::optional<QString> cause)
    : m_kind(kind),
      m_message(std::move(message)),
      m_statusCode(statusCode),
      m_responseBody(std::move(responseBody)),
      m_cause(std::move(cause)),
      m_what(toString().toUtf8())
{
}

QString ApiError::toString() const
{
    QString text = QStringLiteral("ApiError [") + kindWords(m_kind) + QStringLiteral("]: ")
        + m_message.value_or(QString());
    if (m_cause)
        text += QStringLiteral("\nError: ") + *m_cause;
    return text;
}

QString ApiError::kindWords(Kind kind)
{
    // There is no default label, so a compiler with switch warnings can report an enumerator that
    // lacks its words.
    switch (kind) {
    case Kind::ConnectionTimeout: return QStringLiteral("connection timeout");
    case Kind::SendTimeout: return QStringLiteral("send timeout");
    case Kind::ReceiveTimeout: return QStringLiteral("receive timeout");
    case Kind::BadCertificate: return QStringLiteral("bad certificate");
    case Kind::BadResponse: return QStringLiteral("bad response");
    case Kind::Cancelled: return QStringLiteral("request cancelled");
    case Kind::ConnectionError: return QStringLiteral("connection error");
    case Kind::Unknown: break;
    }
    return QStringLiteral("unknown");
}
