/*
 * Turns values into the JSON forms the hub's reports use: rounded numbers, UTC timestamps, null
 * for missing values, and hash-based identifiers.
 */
#pragma once

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <cmath>

// Small helpers the hub simulator's files share.
namespace hub_json {

inline const QStringList &intents()
{
    static const QStringList list{"sell", "store", "shift", "hold"};
    return list;
}

inline double round3(double v)
{
    return std::round(v * 1000.0) / 1000.0;
}

inline double round1(double v)
{
    return std::round(v * 10.0) / 10.0;
}

inline QString iso(const QDateTime &t)
{
    return t.toUTC().toString(Qt::ISODate);
}

inline QJsonValue isoOrNull(const QDateTime &t)
{
    return t.isValid() ? QJsonValue(iso(t)) : QJsonValue(QJsonValue::Null);
}

inline QJsonValue textOrNull(const QString &s)
{
    return s.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(s);
}

// The count is in digest bytes, so 20 gives 40 hex digits after "0x" and 32 gives the whole
// SHA-256 digest. Equal text gives an equal identifier in each report.
inline QString hexDigest(const QString &text, int bytes)
{
    return QStringLiteral("0x")
        + QString::fromLatin1(
            QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).left(bytes).toHex());
}

} // namespace hub_json
