#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

// The signed-in account as the API describes it. Immutable value.
struct AppUser
{
    QString email;
    std::optional<QString> defaultDeviceId; // as received, not trimmed
    QStringList devices;                     // hub ids, in the order received

    // Lenient decoding; throws DecodingError only when "id" is present and
    // not a number. A null element of "devices" counts as empty and is
    // dropped like "" (null takes the empty default, as everywhere).
    static AppUser fromJson(const QJsonObject &json);

    friend bool operator==(const AppUser &, const AppUser &) = default;
};

// The answer of a sign-in. Immutable value.
struct AuthResult
{
    QString token;
    AppUser user;

    // Throws DecodingError when "user" is neither an object, null nor absent,
    // or when the user object fails to decode.
    static AuthResult fromJson(const QJsonObject &json);

    friend bool operator==(const AuthResult &, const AuthResult &) = default;
};
