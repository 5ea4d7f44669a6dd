#pragma once

#include "models/trace_sample.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

// Pure rules of the home dashboard. Everything that depends on the clock
// takes "now" so it can be tested. Formatting shared with other screens is
// in features/common/display_format.h, readers of the summary in
// models/summary_readers.h.
namespace home {

// "Next: set reference price", or "Next —" when blank.
QString nextActionLabel(const QString &nextAction);

// kWh exported today by trapezoids over the export samples, counting each
// interval whose later sample falls today and that is shorter than 6 hours;
// none when nothing positive adds up.
std::optional<double> estimateKwhToday(const QList<trace_samples::Sample> &exportSamples, const QDateTime &now);

// The active AI policy shown for an AI action.
QString policyLabel(const QString &aiAction);
// The paragraph under "AI Optimization".
QString aiOptimizationText(const QString &policy, std::optional<double> surplusW,
                           std::optional<double> kwhToday, std::optional<double> batterySoc);

// What the page says for a failed summary feed, from the failure's text form.
QString friendlyHomeError(const QString &errorText);

// Live: a hub is shown, its status is "active" and its latest time (sample,
// else last seen) is at most 300 seconds old or in the future.
bool isLive(const QString &deviceLabel, const QString &status, const std::optional<QDateTime> &sample,
            const std::optional<QDateTime> &lastSeen, const QDateTime &now);
// "Ready", "Registered" or "Pending".
QString oracleStateLabel(bool registered, bool ready);

} // namespace home
