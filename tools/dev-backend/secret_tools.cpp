/*
 * Derives and checks password hashes, and makes random tokens and their digests. A password hash
 * carries its own salt and iteration count, which verification feeds back into the same derivation
 * before comparing the results. No state is kept between calls.
 */
#include "secret_tools.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>

namespace {

constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
constexpr int kTokenBytes = 32;

QByteArray randomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return bytes;
}

QByteArray derive(const QString &password, const QByteArray &salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt,
                                              iterations, kHashBytes);
}

} // namespace

SecretTools::PasswordHash SecretTools::hashPassword(const QString &password, int iterations)
{
    PasswordHash result;
    // The raised count is the one stored, so verification repeats exactly what was done here.
    result.iterations = qMax(1, iterations);
    result.salt = randomBytes(kSaltBytes);
    result.hash = derive(password, result.salt, result.iterations);
    return result;
}

bool SecretTools::verifyPassword(const QString &password, const PasswordHash &stored)
{
    // A default-constructed PasswordHash has no salt and 0 iterations, so it matches no password.
    if (stored.salt.isEmpty() || stored.iterations < 1)
        return false;
    return constantTimeEquals(derive(password, stored.salt, stored.iterations), stored.hash);
}

QString SecretTools::randomToken()
{
    // 32 bytes give 43 characters once the single trailing "=" is dropped.
    return QString::fromLatin1(randomBytes(kTokenBytes).toBase64(
        QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QByteArray SecretTools::tokenDigest(const QString &token)
{
    // Unsalted, so the same token gives the same digest each time.
    return QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256);
}

bool SecretTools::constantTimeEquals(const QByteArray &a, const QByteArray &b)
{
    // Compare digests so the loop length does not depend on either input.
    const QByteArray da = QCryptographicHash::hash(a, QCryptographicHash::Sha256);
    const QByteArray db = QCryptographicHash::hash(b, QCryptographicHash::Sha256);
    unsigned char diff = 0;
    // Differences are gathered without an early exit, so the position of a mismatch does not
    // change the number of rounds.
    for (qsizetype i = 0; i < da.size(); ++i)
        diff |= static_cast<unsigned char>(da[i] ^ db[i]);
    return diff == 0;
}
