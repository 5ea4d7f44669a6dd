/*
 * Writes times, figures and outside text as the short strings the screens show. The age functions
 * share one count of whole seconds but differ in limits and wording, so 10 seconds read "Just now"
 * in one and "10s ago" in another. Absent values become a dash here, which spares callers the
 * check.
 */
#include "features/common/display_format.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace display {

QString shownText(const QString &text, int maxChars)
{
    if (text.size() <= maxChars)
        return text;
    // Never split a surrogate pair: half a character would show as garbage.
    qsizetype keep = maxChars - 1;
    if (keep > 0 && text.at(keep - 1).isHighSurrogate())
        --keep;
    // With maxChars 200 this leaves 199 units and the ellipsis, or 198 when the cut would have
    // split a pair.
    return text.left(keep) + QChar(0x2026);
}

qint64 secondsBetween(const QDateTime &time, const QDateTime &now)
{
    return time.msecsTo(now) / 1000;
}

QString friendlyAge(const QDateTime &time, const QDateTime &now, AgeWords words)
{
    const qint64 secs = secondsBetween(time, now);
    // A time in the future gives a negative count, which this test catches as well.
    if (secs < 15)
        return QStringLiteral("Just now");
    if (secs < 60)
        return QStringLiteral("%1s ago").arg(secs);
    // Hours are the largest unit here, so three days read "72h ago".
    if (secs / 3600 >= 1)
        return QString::number(secs / 3600) + QLatin1String(words.hours) + QLatin1String(" ago");
    return QString::number(secs / 60) + QLatin1String(words.minutes) + QLatin1String(" ago");
}

QString ago(const QDateTime &time, const QDateTime &now)
{
    // A sample stamped ahead of the local clock reads as just taken.
    const qint64 secs = std::max<qint64>(0, secondsBetween(time, now));
    if (secs < 60)
        return QStringLiteral("%1s ago").arg(secs);
    if (secs / 60 >= 60)
        return QStringLiteral("%1h ago").arg(secs / 3600);
    return QStringLiteral("%1m ago").arg(secs / 60);
}

QString span(qint64 seconds)
{
    const qint64 secs = std::max<qint64>(0, seconds);
    if (secs < 60)
        return QStringLiteral("%1 s").arg(secs);
    if (secs < 3600)
        return QStringLiteral("%1 min").arg(secs / 60);
    // Hours run up to 47, so the first day figure is "2 d".
    if (secs < 48 * 3600)
        return QStringLiteral("%1 h").arg(secs / 3600);
    return QStringLiteral("%1 d").arg(secs / 86400);
}

QString clockTime(const QDateTime &time, const QDateTime &now)
{
    const QDateTime local = time.toLocalTime();
    const QString hhmm = local.toString(QStringLiteral("HH:mm"));
    // Both dates are taken in the local zone; comparing UTC dates would pick the wrong form around
    // local midnight.
    if (local.date() == now.toLocalTime().date())
        return hhmm;
    // Month names in English like every other text of the console.
    return QLocale::c().toString(local, QStringLiteral("d MMM ")) + hhmm;
}

qint64 minsAgo(const QDateTime &time, const QDateTime &now)
{
    return std::max<qint64>(0, secondsBetween(time, now) / 60);
}

QString fmtW(std::optional<double> watts)
{
    if (!watts)
        return QStringLiteral("+— W");
    double rounded = std::round(*watts); // halves away from zero
    // -0.4 rounds to negative zero, which equals 0; the plain 0 makes it read "+0 W".
    if (rounded == 0)
        rounded = 0; // no "-0"
    const QString digits = QString::number(rounded, 'f', 0);
    return rounded < 0 ? digits + QStringLiteral(" W") : QStringLiteral("+") + digits + QStringLiteral(" W");
}

QString oneDecimal(double value)
{
    return QString::number(value, 'f', 1);
}

QString fmtKwh(std::optional<double> kwh)
{
    return kwh ? oneDecimal(*kwh) + QStringLiteral(" kWh") : QStringLiteral("— kWh");
}

QString shortHex(const QString &text)
{
    if (text.size() < 13)
        return text;
    // The result has 6 + 3 + 4 = 13 characters, the shortest length that gets cut.
    return text.left(6) + QStringLiteral("...") + text.right(4);
}

QString shortAddr(const std::optional<QString> &text)
{
    const QString trimmed = text.value_or(QString()).trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("—");
    if (trimmed.size() <= 12)
        return trimmed;
    return trimmed.left(6) + QChar(0x2026) + trimmed.right(4);
}

int hour12(int hour)
{
    // Adding 11 and then 1 around the remainder avoids a 0: hour 0 gives 11 + 1 = 12, 12 gives 23
    // % 12 + 1 = 12, and 13 gives 1.
    return (hour + 11) % 12 + 1;
}

QString consentWord(std::optional<bool> allowed)
{
    if (!allowed)
        return QStringLiteral("—");
    return *allowed ? QStringLiteral("Granted") : QStringLiteral("Denied");
}

} // namespace display
