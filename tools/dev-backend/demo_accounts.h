#pragma once

#include <QString>

// The local backend's demo accounts and hubs: what it sets up, what the
// README lists, and what tests sign in with.
namespace demo {

inline const QString kEmail = QStringLiteral("demo@kelvora.example");
inline const QString kEmptyEmail = QStringLiteral("empty@kelvora.example"); // an account without hubs
inline const QString kNewEmail = QStringLiteral("new@kelvora.example");     // a hub that never reported
inline const QString kPassword = QStringLiteral("kelvora-demo");
inline const QString kHomeHub = QStringLiteral("KV-HUB-0001");  // set up long ago, the default
inline const QString kCabinHub = QStringLiteral("KV-HUB-0002"); // just paired
inline const QString kWorkshopHub = QStringLiteral("KV HUB/3");  // an id that needs encoding
inline const QString kFreshHub = QStringLiteral("KV-HUB-0004");  // never reported

} // namespace demo
