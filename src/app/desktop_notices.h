#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

#include "models/device_summary.h"

// What the console tells the owner outside its window (desktop notifications
// and the tray): the hub going offline and coming back, the fate of a change
// sent from the control page. Pure: the caller brings the summaries and the
// clock, and delivers.
namespace desktop_notices {

// The offline rule must hold this long before the owner is told: a hub that
// misses a report or two is not news.
inline constexpr qint64 kOfflineHoldSecs = 300;

struct Notice
{
    QString title;
    QString body;

    friend bool operator==(const Notice &, const Notice &) = default;
};

// What is remembered of the selected hub between its summaries.
struct HubWatch
{
    QString hub;
    bool seen = false;
    // When the offline rule began to hold, as far as the summaries show.
    std::optional<QDateTime> offlineSince;
    bool toldOffline = false;
};

// Reads the next summary of `hub` (another hub than the watch's starts the
// watch afresh, telling nothing). A notice once the hub has been offline for
// kOfflineHoldSecs, and once when it reports again after that; none for a hub
// that has never reported, nor for one already offline that long when first
// seen (the page says so; it is not news), though its return is.
std::optional<Notice> observe(HubWatch &watch, const QString &hub, const DeviceSummary &summary,
                              const QDateTime &now);

// A change sent from this console was shown by the hub, or was still not
// after the reports the control page waits for.
Notice commandNotice(const QString &hub, bool applied);

// What the tray's picture says.
enum class TrayState { Idle, Live, HubOffline, NoConnection };

// No connection while the hub's fetches fail (as the connection bar: a
// system that says it has no network while the service still answers is not
// lost); else idle without a hub's summary (signed out, no hub); else live or
// hub offline by the offline rule.
TrayState trayState(const std::optional<DeviceSummary> &summary, bool fetchFailing, const QDateTime &now);

// "Kelvora Desktop" and, on a second line, the hub and its export power,
// its offline line, or the lost connection.
QString trayTooltip(const QString &hub, const std::optional<DeviceSummary> &summary, TrayState state,
                    const QDateTime &now);

} // namespace desktop_notices
