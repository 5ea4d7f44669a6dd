/*
 * Turns hub summaries and a clock reading into notices, a tray state and the tray's tooltip.
 * observe() runs on successive summaries and keeps its memory in the caller's HubWatch, so the
 * same summary read later can give a notice. The tray functions keep nothing: trayState() picks a
 * state, and trayTooltip() must get that state together with the same summary.
 */
#include "app/desktop_notices.h"

#include "features/common/display_format.h"
#include "features/common/hub_report.h"
#include "models/summary_readers.h"

namespace desktop_notices {

namespace {

// When the offline rule began to hold: a stale report went stale 300 s after
// it was made; a hub that says it is not active, from when it was first seen so.
QDateTime offlineStart(const DeviceSummary &summary, const QDateTime &now)
{
    const std::optional<QDateTime> report = hub_report::lastReport(summary);
    // An active hub with a report has a start that can be worked out: for a report made at
    // 12:00:00 it is 12:05:00. The min keeps the start out of the future, so the time offline does
    // not come out negative.
    if (summary::status(summary) == QLatin1String("active") && report)
        return std::min(report->addSecs(hub_report::kLiveWindowSecs), now);
    return now;
}

QString hubName(const QString &hub)
{
    return hub.isEmpty() ? QStringLiteral("Your hub") : QStringLiteral("Hub ") + hub;
}

} // namespace

std::optional<Notice> observe(HubWatch &watch, const QString &hub, const DeviceSummary &summary,
                              const QDateTime &now)
{
    if (watch.hub != hub)
        watch = HubWatch{hub, false, std::nullopt, false};
    const bool firstLook = !std::exchange(watch.seen, true);
    if (hub_report::neverReported(summary)) {
        watch.offlineSince.reset();
        watch.toldOffline = false;
        return std::nullopt;
    }
    if (hub_report::live(summary, now)) {
        const bool wasTold = watch.toldOffline;
        watch.offlineSince.reset();
        watch.toldOffline = false;
        if (!wasTold)
            return std::nullopt;
        return Notice{QStringLiteral("Hub back online"), hubName(hub) + QStringLiteral(" is reporting again.")};
    }
    if (!watch.offlineSince)
        watch.offlineSince = offlineStart(summary, now);
    // With an offline start of 12:05:00, a look at 12:09:59 stays silent and one at 12:10:00 goes
    // on.
    if (watch.toldOffline || display::secondsBetween(*watch.offlineSince, now) < kOfflineHoldSecs)
        return std::nullopt;
    // Set before the first-look exit, so a hub found long offline gives no notice now but still
    // gives one when it reports again.
    watch.toldOffline = true;
    if (firstLook)
        return std::nullopt;
    const std::optional<QDateTime> report = hub_report::lastReport(summary);
    if (!report)
        return Notice{QStringLiteral("Hub offline"), hubName(hub) + QStringLiteral(" is not reporting.")};
    const QString since = display::clockTime(*report, now);
    const QString ago = display::span(display::secondsBetween(*report, now));
    // arg() binds to the literal alone, so a percent sign in the hub id is left as it is.
    return Notice{QStringLiteral("Hub offline"),
                  hubName(hub) + QStringLiteral(" has not reported since %1 (%2).").arg(since, ago)};
}

Notice commandNotice(const QString &hub, bool applied)
{
    if (applied)
        return Notice{QStringLiteral("Change applied"), hubName(hub) + QStringLiteral(" shows the change you sent.")};
    return Notice{QStringLiteral("Change not applied yet"),
                  hubName(hub) + QStringLiteral(" has not shown the change you sent.")};
}

TrayState trayState(const std::optional<DeviceSummary> &summary, bool fetchFailing, const QDateTime &now)
{
    // Tested first, because a summary kept from an earlier fetch would otherwise still be judged
    // live or offline.
    if (fetchFailing)
        return TrayState::NoConnection;
    if (!summary)
        return TrayState::Idle;
    return hub_report::live(*summary, now) ? TrayState::Live : TrayState::HubOffline;
}

QString trayTooltip(const QString &hub, const std::optional<DeviceSummary> &summary, TrayState state,
                    const QDateTime &now)
{
    QString line;
    switch (state) {
    case TrayState::Idle:
        return QStringLiteral("Kelvora Desktop");
    case TrayState::NoConnection:
        line = QStringLiteral("No connection to the service");
        break;
    case TrayState::HubOffline:
        // Needs a summary: trayState() gives HubOffline and Live only when there is one.
        line = hubName(hub) + QStringLiteral(" · ") + hub_report::offlineLine(*summary, now);
        break;
    case TrayState::Live:
        line = hubName(hub) + QStringLiteral(" · export ")
            + display::fmtW(summary::surplusW(summary::payload(*summary)));
        break;
    }
    return QStringLiteral("Kelvora Desktop\n") + line;
}

} // namespace desktop_notices
