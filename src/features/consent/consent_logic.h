#pragma once

#include <QColor>
#include <QDateTime>
#include <QString>

#include <optional>

// Rules of the two consent pages. Everything that depends on the clock takes
// "now" so it can be tested.
namespace consent {

// The shield and the pill: cyan when granted, red otherwise, both at 0.85.
QColor statusColor(bool granted);

// What the switch shows and what Save would send: the user's own choice
// once they touched the switch, else the hub's consent as the feed reports
// it; none while neither is known (Save must not guess then).
std::optional<bool> effectiveChoice(std::optional<bool> userChoice, std::optional<bool> hubConsent);

// "user_opt_in" for a grant, "user_revoked" for a revoke.
QString reasonFor(bool allowed);

// ISO 8601 date-time ("Z" or an offset, else local time); none when blank
// or unparseable.
std::optional<QDateTime> parseTime(const std::optional<QString> &text);

// When the hub last reported the state the shield shows: "as of 12s ago",
// "as of 3m ago", "as of 2h ago", "as of 4d ago"; "as of just now" within
// the second or for a time ahead of the clock; empty without a time.
QString confirmedAgo(const std::optional<QDateTime> &reportedAt, const QDateTime &now);

} // namespace consent
