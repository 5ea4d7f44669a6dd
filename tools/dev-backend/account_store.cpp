/*
 * Holds the accounts, sessions and password reset tokens of the development backend in memory.
 * Session and reset tokens are handed out once as plain text and kept only as digests, so a lookup
 * first digests the token it is given. A reset token works once and until it expires, and a
 * completed reset ends the account's sessions.
 */
#include "account_store.h"

// At least one iteration is used, so 0 becomes 1, and an empty clock is replaced by the system's.
// The decoy is hashed with m_iterations, so that member must be declared before it.
AccountStore::AccountStore(int passwordIterations, std::chrono::milliseconds resetTokenLifetime,
                           BackendClock clock)
    : m_iterations(qMax(1, passwordIterations))
    , m_resetLifetime(resetTokenLifetime)
    , m_clock(clock ? std::move(clock) : BackendClock(systemUtcNow))
    , m_decoy(SecretTools::hashPassword(SecretTools::randomToken(), m_iterations))
{
}

qint64 AccountStore::addAccount(const QString &email, const QString &password,
                                const QStringList &devices, const QString &defaultDeviceId)
{
    Account account;
    // Accounts are appended in rising order of id, so the last one holds the highest: the first
    // gets 1, the next 2.
    account.id = m_accounts.isEmpty() ? 1 : m_accounts.last().id + 1;
    account.email = email.trimmed().toLower();
    account.password = SecretTools::hashPassword(password, m_iterations);
    account.devices = devices;
    account.defaultDeviceId = defaultDeviceId;
    m_accounts.append(account);
    return account.id;
}

// The result points into m_accounts, so it should not be kept across an addAccount, which may move
// the entries.
const AccountStore::Account *AccountStore::account(qint64 id) const
{
    for (const Account &a : m_accounts) {
        if (a.id == id)
            return &a;
    }
    return nullptr;
}

AccountStore::Account *AccountStore::findByEmail(const QString &email)
{
    // The same trimming and lower-casing as in addAccount; if the two differed, stored addresses
    // would no longer be found.
    const QString key = email.trimmed().toLower();
    for (Account &a : m_accounts) {
        if (a.email == key)
            return &a;
    }
    return nullptr;
}

const AccountStore::Account *AccountStore::findByEmail(const QString &email) const
{
    return const_cast<AccountStore *>(this)->findByEmail(email);
}

const AccountStore::Account *AccountStore::authenticate(const QString &email,
                                                        const QString &password) const
{
    const Account *a = findByEmail(email);
    if (!a) {
        // An unknown address costs one password check too, with the same iterations, so the time
        // taken does not tell whether the account exists. The result is not needed.
        SecretTools::verifyPassword(password, m_decoy);
        return nullptr;
    }
    return SecretTools::verifyPassword(password, a->password) ? a : nullptr;
}

QString AccountStore::openSession(qint64 accountId)
{
    const QString token = SecretTools::randomToken();
    m_sessions.insert(SecretTools::tokenDigest(token), accountId);
    return token;
}

const AccountStore::Account *AccountStore::accountForToken(const QString &token) const
{
    if (token.isEmpty())
        return nullptr;
    const auto it = m_sessions.constFind(SecretTools::tokenDigest(token));
    return it == m_sessions.cend() ? nullptr : account(it.value());
}

void AccountStore::revokeSession(const QString &token)
{
    m_sessions.remove(SecretTools::tokenDigest(token));
}

void AccountStore::revokeAllSessions(qint64 accountId)
{
    m_sessions.removeIf([accountId](const auto &it) { return it.value() == accountId; });
}

std::optional<AccountStore::ResetIssue> AccountStore::issueResetToken(const QString &email)
{
    const Account *a = findByEmail(email);
    if (!a)
        return std::nullopt;
    const qint64 id = a->id;
    // Drops the account's earlier tokens, so only the newest one works.
    m_resetTokens.removeIf([id](const auto &it) { return it.value().accountId == id; });
    ResetIssue issue;
    issue.email = a->email;
    issue.token = SecretTools::randomToken();
    issue.expiresAt = now().addMSecs(m_resetLifetime.count());
    m_resetTokens.insert(SecretTools::tokenDigest(issue.token), ResetEntry{id, issue.expiresAt});
    return issue;
}

bool AccountStore::resetPassword(const QString &token, const QString &newPassword)
{
    if (token.isEmpty())
        return false;
    const QByteArray digest = SecretTools::tokenDigest(token);
    const auto it = m_resetTokens.constFind(digest);
    if (it == m_resetTokens.cend())
        return false;
    // Copied because the erase below ends the iterator's life.
    const ResetEntry entry = it.value();
    // Erased before the expiry check, so a late attempt uses the token up as well. The moment of
    // expiry itself already counts as late.
    m_resetTokens.erase(it);
    if (now() >= entry.expiresAt)
        return false;
    for (Account &a : m_accounts) {
        if (a.id == entry.accountId) {
            a.password = SecretTools::hashPassword(newPassword, m_iterations);
            // Whoever was logged in with the old password has to log in again.
            revokeAllSessions(a.id);
            return true;
        }
    }
    return false;
}
