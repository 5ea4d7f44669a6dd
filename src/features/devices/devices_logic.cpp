#include "features/devices/devices_logic.h"

#include <QRegularExpression>
#include <QTimeZone>
#include <QUrl>

namespace devices {

namespace {

constexpr qint64 kOnlineWindowSecs = 300;

} // namespace

std::optional<QDateTime> parseDateTime(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^(\\d{4})-(\\d{2})-(\\d{2})"                               // date
        "(?:[Tt ](\\d{2}):(\\d{2})(?::(\\d{2})(?:[.,](\\d+))?)?"     // time, seconds, fraction
        "(?:([Zz])|([+-])(\\d{2})(?::?(\\d{2}))?)?)?$"));            // zone
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;

    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid())
        return std::nullopt;
    QTime time(0, 0);
    if (m.hasCaptured(4)) {
        const int ms = m.hasCaptured(7) ? m.captured(7).left(3).leftJustified(3, QLatin1Char('0')).toInt() : 0;
        time = QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.hasCaptured(6) ? m.captured(6).toInt() : 0, ms);
        if (!time.isValid())
            return std::nullopt;
    }
    if (m.hasCaptured(8))
        return QDateTime(date, time, QTimeZone::utc());
    if (m.hasCaptured(9)) {
        const int hours = m.captured(10).toInt();
        const int minutes = m.hasCaptured(11) ? m.captured(11).toInt() : 0;
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        const int sign = m.captured(9) == QLatin1String("-") ? -1 : 1;
        return QDateTime(date, time, QTimeZone::utc()).addSecs(-sign * (hours * 3600 + minutes * 60));
    }
    return QDateTime(date, time, Qt::LocalTime);
}

QString lastSeenLabel(const std::optional<QString> &text, const QDateTime &now)
{
    if (!text || text->trimmed().isEmpty())
        return QStringLiteral("—");
    const std::optional<QDateTime> time = parseDateTime(*text);
    if (!time)
        return *text;
    const qint64 secs = time->secsTo(now);
    if (secs < 15)
        return QStringLiteral("Just now");
    if (secs < 60)
        return QStringLiteral("%1s ago").arg(secs);
    if (secs >= 3600)
        return QStringLiteral("%1 hours ago").arg(secs / 3600);
    return QStringLiteral("%1 mins ago").arg(secs / 60);
}

bool isOnline(const QString &status, const std::optional<QString> &lastSeen, const QDateTime &now)
{
    if (status.trimmed().toLower() != QLatin1String("active") || !lastSeen)
        return false;
    const std::optional<QDateTime> time = parseDateTime(lastSeen->trimmed());
    return time && time->secsTo(now) <= kOnlineWindowSecs;
}

QString consentLabel(const QJsonValue &allowed)
{
    if (allowed.isBool())
        return allowed.toBool() ? QStringLiteral("Granted") : QStringLiteral("Denied");
    return QStringLiteral("—");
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
    return QStringLiteral("/inverter-setup?device_id=") + QString::fromLatin1(QUrl::toPercentEncoding(hubId));
}

} // namespace devices
