#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// How every screen writes outside text, ages and figures. What depends on
// the clock takes "now", so tests can fix it.
namespace display {

// Longest outside text (server, LAN) a screen shows before cutting it.
inline constexpr int kMaxShownChars = 200;

// Outside text as a screen shows it: cut to `maxChars` characters, the last
// of them an ellipsis, so a hostile or broken peer cannot flood the page.
QString shownText(const QString &text, int maxChars = kMaxShownChars);

// Whole seconds from `time` to `now` (both as instants), cut towards zero.
qint64 secondsBetween(const QDateTime &time, const QDateTime &now);
// The unit words of an age after the number: "3m ago" or "3 mins ago".
struct AgeWords
{
    const char *minutes;
    const char *hours;
};
inline constexpr AgeWords kShortAgeWords{"m", "h"};
inline constexpr AgeWords kLongAgeWords{" mins", " hours"};

// "Just now" under 15 s, "42s ago", "3m ago", "2h ago" (with the long words
// "3 mins ago", "2 hours ago"). A time in the future reads "Just now".
QString friendlyAge(const QDateTime &time, const QDateTime &now, AgeWords words = kShortAgeWords);
// "59s ago", "3m ago", "1h ago". A time in the future reads "0s ago".
QString ago(const QDateTime &time, const QDateTime &now);
// A stretch of time in its largest whole unit: "20 s", "3 min", "2 h",
// "3 d"; a negative one reads "0 s".
QString span(qint64 seconds);
// "14:02" for a time of `now`'s local day, "14 Dec 14:02" for another day.
QString clockTime(const QDateTime &time, const QDateTime &now);
// Whole minutes since the time, never negative.
qint64 minsAgo(const QDateTime &time, const QDateTime &now);

// "+— W" for none, "-20 W" below zero, "+1235 W" otherwise (halves away from zero).
QString fmtW(std::optional<double> watts);
// A figure with exactly one decimal: "0.3", "12.0".
QString oneDecimal(double value);
// "0.3 kWh" (exactly one decimal), "— kWh" for none.
QString fmtKwh(std::optional<double> kwh);
// Texts of 13 characters or more as "abcdef...wxyz"; shorter ones whole.
QString shortHex(const QString &text);
// An address or id as a row shows it: none or blank reads "—"; otherwise
// trimmed, and 13 characters or more as "abcdef…wxyz".
QString shortAddr(const std::optional<QString> &text);

// The hour of the day (0–23) on a 12-hour clock: 12 for noon and midnight.
int hour12(int hour);

// A three-valued consent: "Granted", "Denied", "—".
QString consentWord(std::optional<bool> allowed);

} // namespace display
