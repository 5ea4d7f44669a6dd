/*
 * Holds the small stateless rules the consent models and views share: colour, choice, reason code,
 * time parsing and age text. Missing or unreadable times become an empty optional in parseTime,
 * which confirmedAgo turns into an empty text.
 */
#include "features/consent/consent_logic.h"

#include "app/look.h"

namespace consent {

QColor statusColor(bool granted)
{
    return granted ? AppColors::cyanOpacity(0.85) : AppColors::alpha(QColor(AppColors::kFailure), 0.85);
}

std::optional<bool> effectiveChoice(std::optional<bool> userChoice, std::optional<bool> hubConsent)
{
    // Tests whether a choice exists, not its value: a user's false wins over a hub's true.
    return userChoice ? userChoice : hubConsent;
}

QString reasonFor(bool allowed)
{
    return allowed ? QStringLiteral("user_opt_in") : QStringLiteral("user_revoked");
}

std::optional<QDateTime> parseTime(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    QDateTime time = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
    if (!time.isValid())
        return std::nullopt;
    return time;
}

QString confirmedAgo(const std::optional<QDateTime> &reportedAt, const QDateTime &now)
{
    if (!reportedAt)
        return {};
    // Whole units are cut off, not rounded: 119 s reads "1m" and 7199 s reads "1h". A time ahead
    // of now gives a value below 1.
    const qint64 secs = reportedAt->msecsTo(now) / 1000;
    if (secs < 1)
        return QStringLiteral("as of just now");
    if (secs < 60)
        return QStringLiteral("as of %1s ago").arg(secs);
    if (secs < 3600)
        return QStringLiteral("as of %1m ago").arg(secs / 60);
    if (secs < 86400)
        return QStringLiteral("as of %1h ago").arg(secs / 3600);
    return QStringLiteral("as of %1d ago").arg(secs / 86400);
}

} // namespace consent
