#pragma once

#include "backend_clock.h"
#include "secret_tools.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

// Accounts, their sessions and password-reset tokens, all in memory.
// Passwords are kept only as salted hashes, session and reset tokens only
// as digests, so nothing here can hand a secret back out.
class AccountStore
{
public:
    struct Account
    {
        qint64 id = 0;
        QString email; // lower case
        SecretTools::PasswordHash password;
        bool active = true;
        QString defaultDeviceId; // empty: none
        QStringList devices;
    };

    struct ResetIssue
    {
        QString email;
        QString token; // handed out once, never stored
        QDateTime expiresAt;
    };

    AccountStore(int passwordIterations, std::chrono::milliseconds resetTokenLifetime,
                 BackendClock clock);

    qint64 addAccount(const QString &email, const QString &password, const QStringList &devices,
                      const QString &defaultDeviceId);

    const Account *account(qint64 id) const;
    // Null when the address is unknown or the password is wrong.
    const Account *authenticate(const QString &email, const QString &password) const;

    QString openSession(qint64 accountId);
    const Account *accountForToken(const QString &token) const;
    void revokeSession(const QString &token);
    void revokeAllSessions(qint64 accountId);

    // A new token replaces any earlier one of the account; none for an
    // unknown address.
    std::optional<ResetIssue> issueResetToken(const QString &email);
    // Sets the password and signs every session out; false when the token is
    // unknown, used or expired. A token works once.
    bool resetPassword(const QString &token, const QString &newPassword);

    std::chrono::milliseconds resetTokenLifetime() const { return m_resetLifetime; }

private:
    struct ResetEntry
    {
        qint64 accountId = 0;
        QDateTime expiresAt;
    };

    Account *findByEmail(const QString &email);
    const Account *findByEmail(const QString &email) const;
    QDateTime now() const { return m_clock(); }

    int m_iterations;
    std::chrono::milliseconds m_resetLifetime;
    BackendClock m_clock;
    QList<Account> m_accounts;
    QHash<QByteArray, qint64> m_sessions;        // token digest -> account id
    QHash<QByteArray, ResetEntry> m_resetTokens; // token digest -> entry
    SecretTools::PasswordHash m_decoy;           // evens out unknown-address timing
};
