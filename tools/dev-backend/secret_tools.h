#pragma once

#include <QByteArray>
#include <QString>

// Salted password hashing, random tokens and comparisons that take the same
// time whatever the input, for everything the backend keeps secret.
class SecretTools
{
public:
    struct PasswordHash
    {
        QByteArray salt;
        QByteArray hash;
        int iterations = 0;
    };

    // PBKDF2-HMAC-SHA256 over a fresh 16-byte salt.
    static PasswordHash hashPassword(const QString &password, int iterations);
    static bool verifyPassword(const QString &password, const PasswordHash &stored);

    // 32 bytes from the system generator, base64url without padding.
    static QString randomToken();

    // What is kept in place of a token: its SHA-256.
    static QByteArray tokenDigest(const QString &token);

    static bool constantTimeEquals(const QByteArray &a, const QByteArray &b);
};
