#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

// The session token in the operating system's credential store (Windows
// Credential Manager, macOS Keychain, Secret Service on Linux), encrypted at
// rest for the user. Nothing is ever kept in plain text instead: a missing
// backend or a locked keyring fails the operation with CredentialStoreError.
class CredentialStore
{
public:
    static inline const QString serviceName = QStringLiteral("Kelvora Desktop");
    static inline const QString tokenKey = QStringLiteral("kv_desktop_auth_token");

    explicit CredentialStore(QString service = serviceName, QString key = tokenKey);

    // None when no entry is stored.
    QCoro::Task<std::optional<QString>> get() const;
    QCoro::Task<void> set(QString value) const;
    // Removing an absent entry succeeds.
    QCoro::Task<void> remove() const;

private:
    QString m_service;
    QString m_key;
};
