#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

// The freedesktop Secret Service spoken directly over Qt D-Bus, which the
// console has loaded anyway: going through libsecret cost its whole GLib
// stack (gio, gobject, gcrypt and their threads, about 3 MiB resident) for
// three calls. Entries keep the form QtKeychain gave them (schema
// "org.qt.keychain", attributes user = key, server = service, type =
// plaintext), so a token stored by an earlier console is found, and one
// stored here is found by it.
//
// Each call fails with CredentialStoreError, or CredentialStoreTimeout once
// the deadline has passed (a keyring waiting on an unlock prompt).
namespace secret_service {

using Deadline = std::chrono::steady_clock::time_point;

struct Entry
{
    QString service;
    QString key;
    // Only for the messages of its errors.
    std::chrono::milliseconds timeLimit;
};

// False where the desktop keeps its secrets elsewhere (KDE's wallet), as
// QtKeychain would have chosen: there the console keeps using QtKeychain,
// so the entries stored there are not lost.
bool isPreferredStore();

QCoro::Task<std::optional<QString>> read(Entry entry, Deadline deadline);
QCoro::Task<void> write(Entry entry, QString value, Deadline deadline);
// Removing an absent entry succeeds.
QCoro::Task<void> erase(Entry entry, Deadline deadline);

} // namespace secret_service
