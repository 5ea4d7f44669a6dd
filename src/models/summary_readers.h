#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

#include "models/device_summary.h"

// The one way screens and cells read a hub's summary. A summary's free-form
// maps hold whatever the hub sent; these readers decide once what counts
// (a number is a JSON number, a flag a JSON boolean), so every screen reads
// a field the same way.
namespace summary {

// "device_status" trimmed and lower-cased; empty when absent.
QString status(const DeviceSummary &summary);
// "last_seen_ts" parsed as an ISO 8601 date-time (not trimmed); none when
// absent, blank or unparseable.
std::optional<QDateTime> lastSeen(const DeviceSummary &summary);

// "consent"."allowed" when it is a JSON boolean; none when absent, null or
// of another kind (the text "true" too).
std::optional<bool> consentAllowed(const DeviceSummary &summary);
// "ai"."ai_allowed" if it is a boolean, else "consent"."allowed" if it is a
// boolean, else false.
bool aiAllowed(const DeviceSummary &summary);

// "payload" of "latest" when it is an object, else an empty object.
QJsonObject payload(const DeviceSummary &summary);
// "ts" of "latest", parsed when it is text.
std::optional<QDateTime> sampleTime(const DeviceSummary &summary);
// "control", or an empty object when the summary has none.
QJsonObject control(const DeviceSummary &summary);
// The hub's own mode from "control": its "auto" when a JSON boolean, else
// true for a "mode" of "auto" and false for "manual"; none otherwise.
std::optional<bool> controlAuto(const DeviceSummary &summary);
// "ts" of "latest" when it parses, else "last_seen_ts".
std::optional<QDateTime> sampleOrLastSeen(const DeviceSummary &summary);
// "profile", or an empty object when the summary has none.
QJsonObject profile(const DeviceSummary &summary);
// "connector_config" of the profile when it is an object, else an empty object.
QJsonObject connectorConfig(const DeviceSummary &summary);
// "connector_type" of the profile as text, trimmed; none when absent, null
// or blank (also when the summary has no profile).
std::optional<QString> connectorType(const DeviceSummary &summary);
// "source_connector_type" of the profile's connector config as text,
// trimmed; none when absent, null or blank.
std::optional<QString> sourceConnectorType(const DeviceSummary &summary);
// "kpis"."events_24h" exactly as sent (undefined when absent).
QJsonValue events24h(const DeviceSummary &summary);

// Figures of a telemetry payload.

// A JSON number, else none (numeric text does not count).
std::optional<double> number(const QJsonObject &payload, const QString &key);
// "export_w" when a number; else PV minus power raised to 0 when both are
// numbers; else none.
std::optional<double> surplusW(const QJsonObject &payload);
// Lenient forms, for screens that also take numeric text ("1500").
std::optional<double> numberOrText(const QJsonObject &payload, const QString &key);
// surplusW over numberOrText.
std::optional<double> surplusWOrText(const QJsonObject &payload);
// "ai_action_effective" when non-empty text, else "ai_action" when text, else "".
QString aiAction(const QJsonObject &payload);

} // namespace summary
