#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// Pure rules of the devices screen. Everything that depends on the clock
// takes "now" so it can be tested.
namespace devices {

// "—" for no or blank text; the text itself when it is no ISO date-time
// (json::parseIsoDateTime); else "Just now", "42s ago", "59 mins ago", "1 hours ago" (a future time reads
// "Just now").
QString lastSeenLabel(const std::optional<QString> &text, const QDateTime &now);

// Status "active" (any case, blanks around) and a last report, trimmed and
// parsed, at most 300 seconds before now; a time in the future counts.
bool isOnline(const QString &status, const std::optional<QString> &lastSeen, const QDateTime &now);

// The hubs to list: the account's hubs in order, then the selected one when
// the account lacks it.
QStringList listedIds(const QStringList &accountIds, const QString &selectedId);

// The ids whose lower-cased form contains the search text, trimmed and
// lower-cased; all of them for a blank search.
QStringList filterIds(const QStringList &ids, const QString &search);

// The inverter setup location for a hub, its id encoded as a query value.
QString inverterSetupLocation(const QString &hubId);

} // namespace devices
