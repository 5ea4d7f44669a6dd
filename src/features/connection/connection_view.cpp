/*
 * Builds the bar over the hub pages and the rail's status card as one value, from the feed's
 * health, the last hub summary and the given time. A failing feed comes first: the bar and the
 * card then share one headline, and the hub's own state is not looked at. Otherwise the bar stays
 * hidden and fillHubStatus decides whether the hub's state replaces the card's default text.
 */
#include "features/connection/connection_view.h"

#include "features/common/display_format.h"
#include "features/common/hub_report.h"

#include <QStringList>

namespace connection {

namespace {

// Writes only to the card's fields. A live hub, or one whose summary has not arrived, returns
// early and so keeps the default title without the warning.
void fillHubStatus(ConnectionView &view, const ShownSummary &shown, const QDateTime &now)
{
    const DeviceSummary *summary = shown.get();
    if (shown.noHub()) {
        view.statusTitle = QStringLiteral("No hub yet");
        view.statusText = QStringLiteral("Pair your hub with the Kelvora mobile app; it appears here once it reports.");
    } else if (!summary || hub_report::live(*summary, now)) {
        return;
    } else if (hub_report::neverReported(*summary)) {
        // Tested before lastReport, so that a hub that has not reported yet is told apart from one
        // whose report time cannot be read.
        view.statusTitle = QStringLiteral("Waiting for the hub");
        view.statusText = QStringLiteral("Waiting for the hub's first report.");
    } else if (const std::optional<QDateTime> report = hub_report::lastReport(*summary)) {
        view.statusTitle = QStringLiteral("Hub offline");
        view.statusText = QStringLiteral("No report from the hub since %1. Check its power and network.")
                              .arg(display::clockTime(*report, now));
    } else {
        view.statusTitle = QStringLiteral("Hub offline");
        view.statusText = QStringLiteral("No readable report time from the hub. Check its power and network.");
    }
    view.statusWarning = true;
}

} // namespace

ConnectionView buildView(const ConnectionInputs &in, const QDateTime &now)
{
    ConnectionView view;
    if (!in.health.failing()) {
        fillHubStatus(view, in.shown, now);
        return view;
    }
    // From here on retryAt must hold a value, because the wait is computed from it.
    view.shown = true;
    const QString head = in.networkDown ? QStringLiteral("No network") : QStringLiteral("Connection lost");
    view.statusTitle = head;
    view.statusText = QStringLiteral("Showing the last figures received. The console keeps trying by itself.");
    view.statusWarning = true;
    QStringList parts{head};
    if (const std::optional<QDateTime> &last = in.health.lastAnswer) {
        parts << QStringLiteral("last update %1 (%2 ago)")
                     .arg(display::clockTime(*last, now), display::span(display::secondsBetween(*last, now)));
    }
    // Rounded up, so the count never reads 0 s while the wait lasts.
    const qint64 waitMs = now.msecsTo(*in.health.retryAt);
    // A wait of 1 ms gives (1 + 999) / 1000 = 1 s and 1001 ms gives 2 s; zero or a time already
    // past reads "retrying now".
    const QString retry = waitMs > 0 ? QStringLiteral("retrying in ") + display::span((waitMs + 999) / 1000)
                                     : QStringLiteral("retrying now");
    parts << retry;
    view.text = parts.join(QStringLiteral(" · "));
    view.shortText = head + QStringLiteral(" · ") + retry;
    return view;
}

} // namespace connection
