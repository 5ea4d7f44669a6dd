/*
 * Judges from a device summary whether the hub's figures are current, and words the line shown
 * over them. Everything rests on lastReport: live compares its age with the window, offlineLine
 * turns a failed check into text, and figuresNote puts a failed fetch ahead of that.
 */
#include "features/common/hub_report.h"

#include "features/common/display_format.h"
#include "models/summary_readers.h"

namespace hub_report {

std::optional<QDateTime> lastReport(const DeviceSummary &summary)
{
    if (std::optional<QDateTime> sample = summary::sampleTime(summary))
        return sample;
    return summary::lastSeen(summary);
}

bool live(const QString &status, const std::optional<QDateTime> &report, const QDateTime &now)
{
    // The age limit is inclusive: a report from 14:00:00 still counts at 14:05:00 (300 s) but not
    // a second later. A fresh report does not help when the status is anything but "active".
    return status == QLatin1String("active") && report && display::secondsBetween(*report, now) <= kLiveWindowSecs;
}

bool live(const DeviceSummary &summary, const QDateTime &now)
{
    return live(summary::status(summary), lastReport(summary), now);
}

bool neverReported(const DeviceSummary &summary)
{
    return (!summary.latest || summary.latest->isEmpty()) && !summary.lastSeenTs;
}

QString offlineLine(const DeviceSummary &summary, const QDateTime &now)
{
    // Must come before the live check, which also fails without a report and would lead to "Hub
    // offline" for a hub that is still to report.
    if (neverReported(summary))
        return QStringLiteral("Waiting for the hub's first report");
    const std::optional<QDateTime> report = lastReport(summary);
    if (live(summary::status(summary), report, now))
        return {};
    if (!report)
        return QStringLiteral("Hub offline");
    return QStringLiteral("Hub offline since %1 (%2)")
        .arg(display::clockTime(*report, now), display::span(display::secondsBetween(*report, now)));
}

QString noHubLine()
{
    return QStringLiteral("No hub on this account yet");
}

QString figuresNote(const DeviceSummary *summary, bool fetchFailed, const QDateTime &now)
{
    if (!summary)
        return {};
    const std::optional<QDateTime> report = lastReport(*summary);
    // Applies even while the report is recent enough to be live, since the figures shown were not
    // refreshed.
    if (fetchFailed && report)
        return QStringLiteral("Last known figures from ") + display::clockTime(*report, now);
    return offlineLine(*summary, now);
}

} // namespace hub_report
