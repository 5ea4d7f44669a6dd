#pragma once

#include "app/settings_state.h"
#include "core/network/request_log.h"
#include "models/device_summary.h"

#include <QColor>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

// Pure rules of the settings screen: the latency classes, the labels of the
// autonomy levels, and the hub's network settings as its summary reports them.
namespace settings {

enum class LatencyClass { NoSample, Normal, Elevated, High };

// Bounds are inclusive: 120 is normal, 250 elevated.
LatencyClass latencyClass(std::optional<int> latencyMs);
QString latencyClassText(LatencyClass latency);
QColor latencyClassColor(LatencyClass latency);
// "<ms> ms", or "—" alone when there is no sample.
QString latencyValueText(std::optional<int> latencyMs);
// "p50 212 ms · p95 480 ms"; empty without samples.
QString latencySpreadText(const std::optional<LatencySpread> &spread);

QString autonomyLabel(AutonomyLevel level);
// The line under the level in the autonomy sheet.
QString autonomyDescription(AutonomyLevel level);

// The first value that is a string with something besides blanks, trimmed;
// values of other kinds are skipped.
std::optional<QString> firstNonEmptyString(const QList<QJsonValue> &values);
// A boolean as is; a number true unless 0; one of the words true, enabled,
// yes, on / false, disabled, no, off in any case with blanks around; else none.
std::optional<bool> asBool(const QJsonValue &value);
// The first value asBool reads; none when no value is one.
std::optional<bool> firstBool(const QList<QJsonValue> &values);

// The reported endpoint's host (or its text when it has none), else the API
// base URL's host (or the base URL when it has none); cut for display.
QString endpointLabel(const DeviceSummary *summary, const QString &apiBaseUrl);
// The reported region, or "—".
QString regionLabel(const DeviceSummary *summary);
// "Enabled", "Disabled", or "—" when the summary says nothing of a fallback.
QString fallbackLabel(const DeviceSummary *summary);

// "Sign Out (<e-mail>)" with a user, "Sign Out" without.
QString signOutLabel(const std::optional<QString> &email);

} // namespace settings
