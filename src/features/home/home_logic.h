#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// Pure rules of the home dashboard. Everything that depends on the clock
// takes "now" so it can be tested.
namespace home {

// ISO 8601 date-time: a date, optionally a time after "T" or a space, with
// optional fractional seconds and an optional zone ("Z" or a signed hour
// offset). Without a zone it is local time. The text is not trimmed; blank
// or unparseable text gives none.
std::optional<QDateTime> tryParse(const std::optional<QString> &text);

// "Just now", "42s ago", "3m ago", "2h ago". A time in the future reads "Just now".
QString humanNowish(const QDateTime &time, const QDateTime &now);
// "59s", "3m", "1h". A time in the future reads "0s".
QString ago(const QDateTime &time, const QDateTime &now);
// Whole minutes since the time, never negative.
qint64 minsAgo(const QDateTime &time, const QDateTime &now);

// "+— W" for none, "-20 W" below zero, "+1235 W" otherwise (halves away from zero).
QString fmtW(std::optional<double> watts);
// Texts of 13 characters or more as "abcdef...wxyz"; shorter ones whole.
QString shortHex(const QString &text);
// "Next: set reference price", or "Next —" when blank.
QString nextActionLabel(const QString &nextAction);

// kWh exported today by trapezoids over traces["export_w"], counting each
// interval whose later sample falls today and that is shorter than 6 hours;
// none when nothing positive adds up.
std::optional<double> estimateKwhTodayFromTrace(const QJsonObject &traces, const QDateTime &now);

// The active AI policy shown for an AI action.
QString policyLabel(const QString &aiAction);
// The paragraph under "AI Optimization".
QString aiOptimizationText(const QString &policy, std::optional<double> surplusW,
                           std::optional<double> kwhToday, std::optional<double> batterySoc);

// What the page says for a failed summary feed, from the failure's text form.
QString friendlyHomeError(const QString &errorText);

// Figures read from the summary's objects.

enum class Consent { Granted, Denied, Unknown };

// "payload" of "latest" when it is an object, else an empty object.
QJsonObject payloadOf(const std::optional<QJsonObject> &latest);
// A JSON number, else none (numeric text does not count here).
std::optional<double> numberOf(const QJsonValue &value);
// "export_w" when a number; else PV minus power raised to 0 when both are
// numbers; else none.
std::optional<double> surplusW(const QJsonObject &payload);
// "ai_action_effective" when non-empty text, else "ai_action" when text, else "".
QString aiAction(const QJsonObject &payload);
// "ts" of "latest", parsed when it is text.
std::optional<QDateTime> sampleTime(const std::optional<QJsonObject> &latest);
// True, false or anything else of consent["allowed"].
Consent consentOf(const QJsonObject &consent);
// The value's plain text form; "—" when absent or null.
QString plainText(const QJsonValue &value);
// Live: a hub is shown, its status is "active" and its latest time (sample,
// else last seen) is at most 300 seconds old or in the future.
bool isLive(const QString &deviceLabel, const QString &status, const std::optional<QDateTime> &sample,
            const std::optional<QDateTime> &lastSeen, const QDateTime &now);
// "Ready", "Registered" or "Pending".
QString oracleStateLabel(bool registered, bool ready);

} // namespace home
