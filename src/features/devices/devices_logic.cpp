/*
 * Holds the rules for a hub's age text, its online state and the list of ids to show. The list is
 * built in two steps, first completed with the selected hub and then narrowed by the search.
 */
#include "features/devices/devices_logic.h"

#include "features/common/display_format.h"
#include "models/json_helpers.h"

#include <QUrl>

namespace devices {

namespace {

constexpr qint64 kOnlineWindowSecs = 300;

} // namespace

QString lastSeenLabel(const std::optional<QString> &text, const QDateTime &now)
{
    if (!text || text->trimmed().isEmpty())
        return QStringLiteral("—");
    const std::optional<QDateTime> time = json::parseIsoDateTime(*text);
    // Unparsable text is shown as it came rather than hidden.
    if (!time)
        return *text;
    return display::friendlyAge(*time, now, display::kLongAgeWords);
}

bool isOnline(const QString &status, const std::optional<QString> &lastSeen, const QDateTime &now)
{
    if (status.trimmed().toLower() != QLatin1String("active") || !lastSeen)
        return false;
    const std::optional<QDateTime> time = json::parseIsoDateTime(lastSeen->trimmed());
    // The difference is negative for a future time, which therefore passes. A report 300 seconds
    // old is online, one of 301 is not.
    return time && time->secsTo(now) <= kOnlineWindowSecs;
}

QStringList listedIds(const QStringList &accountIds, const QString &selectedId)
{
    QStringList ids = accountIds;
    if (!selectedId.isEmpty() && !ids.contains(selectedId))
        ids.append(selectedId);
    return ids;
}

QStringList filterIds(const QStringList &ids, const QString &search)
{
    const QString query = search.trimmed().toLower();
    if (query.isEmpty())
        return ids;
    QStringList kept;
    for (const QString &id : ids) {
        if (id.toLower().contains(query))
            kept.append(id);
    }
    return kept;
}

QString inverterSetupLocation(const QString &hubId)
{
    // Encoding keeps an id such as "a&b" one value: it becomes "a%26b". The result is pure ASCII,
    // so the Latin-1 conversion loses nothing.
    return QStringLiteral("/inverter-setup?device_id=") + QString::fromLatin1(QUrl::toPercentEncoding(hubId));
}

} // namespace devices
