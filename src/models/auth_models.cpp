/*
 * Decodes a sign-in answer and its user object, filling gaps with empty values. AuthResult hands
 * "user" to AppUser, whose DecodingError passes through to the caller.
 */
#include "models/auth_models.h"

#include "models/decoding_error.h"
#include "models/json_helpers.h"

#include <QJsonArray>

AppUser AppUser::fromJson(const QJsonObject &json)
{
    const QJsonValue id = json.value(QLatin1String("id"));
    // The id is only checked for its kind; it is not stored.
    if (!json::isAbsent(id) && !id.isDouble())
        throw DecodingError(QStringLiteral("\"id\" must be a number, not %1").arg(json::kindName(id)));

    AppUser user;
    user.email = json::textOr(json.value(QLatin1String("email")), QString());
    user.defaultDeviceId = json::textOrNone(json.value(QLatin1String("default_device_id")));
    const QJsonValue devices = json.value(QLatin1String("devices"));
    // Any other kind leaves the list empty without an error.
    if (devices.isArray()) {
        for (const QJsonValue &element : devices.toArray()) {
            // ["h1", "", "h2"] becomes h1, h2.
            const QString id = json::textOr(element, QString());
            if (!id.isEmpty())
                user.devices << id;
        }
    }
    return user;
}

AuthResult AuthResult::fromJson(const QJsonObject &json)
{
    AuthResult result;
    result.token = json::textOr(json.value(QLatin1String("token")), QString());
    result.user = AppUser::fromJson(json::objectOrEmpty(json, QStringLiteral("user")));
    return result;
}
