#pragma once

#include "core/network/response_body.h"
#include "models/decoding_error.h"
#include "models/json_helpers.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>

// The one step every target shares: raw bytes turned into what the app's
// decoders take, the way the client and repositories do it.
namespace fuzz {

inline QByteArray bytesOf(const std::uint8_t *data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
}

// A response body with a JSON content type, decoded like the client does.
inline ResponseBody jsonBody(const QByteArray &bytes)
{
    return ResponseBody::decode(bytes, QByteArrayLiteral("application/json"));
}

// The body object a repository requires; none where it would refuse the body.
inline std::optional<QJsonObject> bodyObject(const QByteArray &bytes)
{
    try {
        return json::requireObject(jsonBody(bytes).json(), QStringLiteral("The response"));
    } catch (const DecodingError &) {
        return std::nullopt;
    }
}

// A fixed clock, so a run is repeatable; near the demo data's dates.
inline QDateTime fixedNow()
{
    return QDateTime(QDate(2026, 12, 16), QTime(6, 0), Qt::UTC);
}

} // namespace fuzz
