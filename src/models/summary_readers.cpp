/*
 * Reads single facts out of a decoded DeviceSummary or its telemetry payload, without changing
 * either. Readers for optional maps return an empty object when the map is missing, so the readers
 * built on them can look up a key without testing for it first. Kind checks are kept in a few
 * small helpers, and the surplus rule is written once and run with either a strict or a lenient
 * number reader.
 */
#include "models/summary_readers.h"

#include <algorithm>

#include "models/json_helpers.h"

namespace summary {

namespace {

// Keeps "not a boolean" apart from false, which lets callers fall back to another field only when
// no real flag was sent.
std::optional<bool> flag(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (value.isBool())
        return value.toBool();
    return std::nullopt;
}

std::optional<QString> trimmedText(const QJsonValue &value)
{
    const std::optional<QString> text = json::textOrNone(value);
    // Text of blanks only counts as absent. Other kinds are turned into text first, so the number
    // 5 gives "5" and " abc " gives "abc".
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    return text->trimmed();
}

std::optional<QDateTime> parsed(const std::optional<QString> &text)
{
    return text ? json::parseIsoDateTime(*text) : std::nullopt;
}

} // namespace

QString status(const DeviceSummary &summary)
{
    return summary.deviceStatus.trimmed().toLower();
}

std::optional<QDateTime> lastSeen(const DeviceSummary &summary)
{
    return parsed(summary.lastSeenTs);
}

std::optional<bool> consentAllowed(const DeviceSummary &summary)
{
    return flag(summary.consent, QStringLiteral("allowed"));
}

bool aiAllowed(const DeviceSummary &summary)
{
    // The condition tests whether a flag exists, not its value, so an explicit false is returned
    // here and consent cannot override it.
    if (const auto allowed = flag(summary.ai, QStringLiteral("ai_allowed")))
        return *allowed;
    return consentAllowed(summary).value_or(false);
}

QJsonObject payload(const DeviceSummary &summary)
{
    if (!summary.latest)
        return {};
    return json::objectOrNone(summary.latest->value(QStringLiteral("payload"))).value_or(QJsonObject());
}

std::optional<QDateTime> sampleTime(const DeviceSummary &summary)
{
    if (!summary.latest)
        return std::nullopt;
    const QJsonValue ts = summary.latest->value(QStringLiteral("ts"));
    // Only a JSON string is parsed; a numeric "ts" gives none, and sampleOrLastSeen then uses the
    // last-seen time.
    return ts.isString() ? parsed(ts.toString()) : std::nullopt;
}

QJsonObject control(const DeviceSummary &summary)
{
    return summary.control.value_or(QJsonObject());
}

std::optional<bool> controlAuto(const DeviceSummary &summary)
{
    const QJsonObject map = control(summary);
    // A boolean "auto" settles the answer even when it is false, and "mode" is then not looked at.
    if (const auto on = flag(map, QStringLiteral("auto")))
        return on;
    const QJsonValue mode = map.value(QStringLiteral("mode"));
    // The comparison is exact in kind, case and blanks, so "Auto" or " auto" matches neither mode
    // and gives none.
    if (mode == QJsonValue(QStringLiteral("auto")))
        return true;
    if (mode == QJsonValue(QStringLiteral("manual")))
        return false;
    return std::nullopt;
}

std::optional<QDateTime> sampleOrLastSeen(const DeviceSummary &summary)
{
    if (const auto sample = sampleTime(summary))
        return sample;
    return lastSeen(summary);
}

QJsonObject profile(const DeviceSummary &summary)
{
    return summary.profile.value_or(QJsonObject());
}

QJsonObject connectorConfig(const DeviceSummary &summary)
{
    return json::objectOrNone(profile(summary).value(QStringLiteral("connector_config"))).value_or(QJsonObject());
}

std::optional<QString> connectorType(const DeviceSummary &summary)
{
    return trimmedText(profile(summary).value(QStringLiteral("connector_type")));
}

std::optional<QString> sourceConnectorType(const DeviceSummary &summary)
{
    // With no profile or no connector config the lookup runs on an empty object, finds nothing and
    // gives none.
    return trimmedText(connectorConfig(summary).value(QStringLiteral("source_connector_type")));
}

QJsonValue events24h(const DeviceSummary &summary)
{
    return summary.kpis.value(QStringLiteral("events_24h"));
}

std::optional<double> number(const QJsonObject &payload, const QString &key)
{
    return json::numberOrNone(payload.value(key));
}

namespace {

using Reader = std::optional<double> (*)(const QJsonObject &, const QString &);

std::optional<double> surplusFrom(const QJsonObject &payload, Reader read)
{
    // A reported export is returned as it stands, including 0 or a negative number; only the
    // computed difference below is held at 0 or more.
    if (const auto exportW = read(payload, QStringLiteral("export_w")))
        return exportW;
    const auto pv = read(payload, QStringLiteral("pv_w"));
    const auto power = read(payload, QStringLiteral("power_w"));
    // Both figures are needed, since a missing one taken as 0 would distort the result. PV 3000
    // and power 1200 give 1800; PV 1000 and power 1500 give 0.
    if (pv && power)
        return std::max(0.0, *pv - *power);
    return std::nullopt;
}

} // namespace

std::optional<double> surplusW(const QJsonObject &payload)
{
    return surplusFrom(payload, number);
}

std::optional<double> numberOrText(const QJsonObject &payload, const QString &key)
{
    return json::numberOrNumericText(payload.value(key));
}

std::optional<double> surplusWOrText(const QJsonObject &payload)
{
    // The lenient reader applies to all three figures, so "3000" and 1200 give 1800 here but none
    // from surplusW.
    return surplusFrom(payload, numberOrText);
}

QString aiAction(const QJsonObject &payload)
{
    const QJsonValue effective = payload.value(QStringLiteral("ai_action_effective"));
    // An empty effective action falls through to "ai_action", but one made of blanks is returned
    // unchanged.
    if (effective.isString() && !effective.toString().isEmpty())
        return effective.toString();
    const QJsonValue action = payload.value(QStringLiteral("ai_action"));
    return action.isString() ? action.toString() : QString();
}

} // namespace summary
