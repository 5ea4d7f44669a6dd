#pragma once

#include "models/device_summary.h"

#include <QDateTime>
#include <QString>

#include <optional>

// Whether the hub's figures are live, and what a page says over them when
// they are not. Pages that show hub figures use these, so "offline" means
// the same everywhere.
namespace hub_report {

// Seconds since the hub's latest report within which it counts as live.
inline constexpr qint64 kLiveWindowSecs = 300;

// The hub's latest report: the sample's time, else its last-seen time.
std::optional<QDateTime> lastReport(const DeviceSummary &summary);

// Live: status "active" and the latest report at most 300 s old (or stamped
// ahead of the clock).
bool live(const QString &status, const std::optional<QDateTime> &report, const QDateTime &now);
bool live(const DeviceSummary &summary, const QDateTime &now);

// Over the hub's figures when they are not live: "Waiting for the hub's
// first report" before any, else "Hub offline since 14:02 (2 h)" ("Hub
// offline" when its time cannot be read); empty while live.
QString offlineLine(const DeviceSummary &summary, const QDateTime &now);

// Over a page's hub figures: "Last known figures from 14:02" when they were
// kept after a failed fetch, else offlineLine; empty without a summary.
QString figuresNote(const DeviceSummary *summary, bool fetchFailed, const QDateTime &now);

// In place of a hub's figures when the account has none: "No hub on this
// account yet".
QString noHubLine();

// Whether the hub has never reported: no latest sample and no last-seen time.
bool neverReported(const DeviceSummary &summary);

} // namespace hub_report
