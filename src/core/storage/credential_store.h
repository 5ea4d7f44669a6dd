#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

// The session token in the operating system's credential store (Windows
// Credential Manager, macOS Keychain, Secret Service on Linux), encrypted at
// rest for the user. Nothing is ever kept in plain text instead: a missing
// backend or a locked keyring fails the operation with CredentialStoreError.
// On Linux the console speaks to the Secret Service itself (secret_service.h)
// but in KDE sessions, where QtKeychain keeps using the wallet.
//
// Each operation has a time limit: a store that does not answer (a locked
// keyring waiting on a prompt) fails it with CredentialStoreTimeout.
class CredentialStore
{
public:
    static inline const QString serviceName = QStringLiteral("Kelvora Desktop");
    static inline const QString tokenKey = QStringLiteral("kv_desktop_auth_token");
    static constexpr std::chrono::milliseconds kDefaultTimeLimit{10000};

    explicit CredentialStore(QString service = serviceName, QString key = tokenKey,
                             std::chrono::milliseconds timeLimit = kDefaultTimeLimit);
    // The session token's entry with another time limit.
    explicit CredentialStore(std::chrono::milliseconds timeLimit);

    // None when no entry is stored.
    QCoro::Task<std::optional<QString>> get() const;
    QCoro::Task<void> set(QString value) const;
    // Removing an absent entry succeeds.
    QCoro::Task<void> remove() const;

    QString service() const { return m_service; }
    QString key() const { return m_key; }
    std::chrono::milliseconds timeLimit() const { return m_timeLimit; }

    friend bool operator==(const CredentialStore &, const CredentialStore &) = default;

private:
    QString m_service;
    QString m_key;
    std::chrono::milliseconds m_timeLimit;
};
