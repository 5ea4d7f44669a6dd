// What the console tells outside its window: the hub offline for five
// minutes and back (each once), a change's fate, and the tray's state and
// tooltip.

#include <QtTest>

#include "app/desktop_notices.h"

using namespace desktop_notices;

namespace {

// Second zero of the tests: other times are given as seconds after this report, and no real clock
// is read.
const QDateTime kReport = QDateTime::fromString(QStringLiteral("2026-12-16T14:02:00Z"), Qt::ISODate);

// A hub whose last report was at `report`, in `status`.
DeviceSummary hubReporting(const std::optional<QDateTime> &report, const QString &status = QStringLiteral("active"))
{
    DeviceSummary summary;
    summary.deviceStatus = status;
    // Without a report the field keeps its default, which stands for a hub that has never been
    // heard from.
    if (report)
        summary.lastSeenTs = report->toString(Qt::ISODate);
    return summary;
}

QDateTime at(qint64 secondsAfterReport)
{
    return kReport.addSecs(secondsAfterReport);
}

// One step of a run: the summary seen at a time, and the notice's title
// expected then (empty: none).
struct Step
{
    QString hub;
    DeviceSummary summary;
    qint64 secondsAfterReport;
    QString told;
};

} // namespace

// Makes a whole run of steps usable as one column value.
Q_DECLARE_METATYPE(QList<Step>)

class TestDesktopNotices : public QObject
{
    Q_OBJECT

private slots:
    // A row is a run of observations in sequence. What the watch remembers from earlier steps
    // decides whether a later one gives a notice, so the order matters.
    void eachChangeOfTheHubIsToldOnce_data()
    {
        QTest::addColumn<QList<Step>>("steps");
        const QString a = QStringLiteral("hub-a"), b = QStringLiteral("hub-b");
        const DeviceSummary stale = hubReporting(kReport);
        // Its report is from second 2000, so it is five seconds old when the runs look at it at
        // second 2005.
        const DeviceSummary back = hubReporting(at(2000));
        // Stale from 300 s after its report; told 300 s later, once.
        QTest::newRow("offline five minutes, then back")
            << QList<Step>{{a, stale, 100, ""},   {a, stale, 310, ""},
                           {a, stale, 599, ""},   {a, stale, 600, "Hub offline"},
                           {a, stale, 1800, ""},  {a, back, 2005, "Hub back online"},
                           {a, back, 2010, ""}};
        // Stale from second 300 and fresh again at 510, the hub was never told as offline, so its
        // return is not told either.
        QTest::newRow("a blip shorter than five minutes is not news")
            << QList<Step>{{a, stale, 100, ""}, {a, stale, 500, ""}, {a, hubReporting(at(510)), 515, ""}};
        // A hub that says it is not active counts from when it was seen so.
        QTest::newRow("not active, with a fresh report")
            << QList<Step>{{a, hubReporting(at(1000), "offline"), 1000, ""},
                           {a, hubReporting(at(1000), "offline"), 1299, ""},
                           {a, hubReporting(at(1000), "offline"), 1300, "Hub offline"}};
        // The fresh hub-b gets no "back online", though hub-a was told as offline just before: the
        // watch doesn't carry one hub's state over to another.
        QTest::newRow("another hub starts afresh")
            << QList<Step>{{a, stale, 400, ""}, {a, stale, 1000, "Hub offline"}, {b, hubReporting(at(1000)), 1001, ""}};
        // At second 4000 the hub has been stale for 3700 s, well past the five minutes, so the
        // first look tells nothing. Its return is still told.
        QTest::newRow("already offline long when first seen: only its return is news")
            << QList<Step>{{a, stale, 4000, ""}, {a, stale, 4100, ""}, {a, back, 2005, "Hub back online"}};
        // A hub that has never reported has nothing to lose, so even 4000 seconds of silence give
        // no notice.
        QTest::newRow("never reported")
            << QList<Step>{{a, hubReporting(std::nullopt, "pending"), 0, ""},
                           {a, hubReporting(std::nullopt, "pending"), 4000, ""}};
    }

    void eachChangeOfTheHubIsToldOnce()
    {
        QFETCH(QList<Step>, steps);
        // One watch serves the whole row and a new one starts for the next, so rows can't affect
        // each other.
        HubWatch watch;
        for (const Step &step : steps) {
            const std::optional<Notice> notice = observe(watch, step.hub, step.summary, at(step.secondsAfterReport));
            // A step without a notice compares as a null QString, which Qt treats as equal to an
            // empty one.
            QCOMPARE(notice ? notice->title : QString(), step.told);
        }
    }

    void theNoticesSayWhichHubAndSince()
    {
        HubWatch watch;
        // This early look is needed: the hub is stale for only 100 s, so the watch sees the outage
        // begin. A first look at second 720 would find it already long offline and stay quiet.
        observe(watch, "hub-a", hubReporting(kReport), at(400));
        const std::optional<Notice> offline = observe(watch, "hub-a", hubReporting(kReport), at(720));
        QVERIFY(offline);
        // The 12 minutes are 720 s counted from the last report, not from when the hub became
        // stale. The clock time is computed in the local zone, so the test passes in any zone.
        QCOMPARE(offline->body, QString("Hub hub-a has not reported since %1 (12 min).")
                                    .arg(kReport.toLocalTime().toString("HH:mm")));
        const std::optional<Notice> back = observe(watch, "hub-a", hubReporting(at(800)), at(805));
        QCOMPARE(back, std::optional<Notice>(Notice{"Hub back online", "Hub hub-a is reporting again."}));
        // The extra parentheses keep the preprocessor from splitting the braced values at their
        // comma.
        QCOMPARE(commandNotice("hub-a", true), (Notice{"Change applied", "Hub hub-a shows the change you sent."}));
        QCOMPARE(commandNotice("hub-a", false),
                 (Notice{"Change not applied yet", "Hub hub-a has not shown the change you sent."}));
    }

    void theTraySaysLiveOfflineOrNoConnection_data()
    {
        QTest::addColumn<std::optional<DeviceSummary>>("summary");
        QTest::addColumn<bool>("failing");
        QTest::addColumn<qint64>("nowSecs");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("secondLine");
        DeviceSummary live = hubReporting(at(0));
        // The payload has no time of its own, so freshness still comes from the last report. The
        // export of 1234.6 is shown rounded, as +1235 W.
        live.latest = QJsonObject{{"payload", QJsonObject{{"export_w", 1234.6}}}};
        const auto none = std::optional<DeviceSummary>();
        QTest::newRow("signed out") << none << false << qint64(10) << int(TrayState::Idle) << QString();
        QTest::newRow("live") << std::optional(live) << false << qint64(10) << int(TrayState::Live)
                              << "Hub hub-a · export +1235 W";
        // The same summary as in the live row, only seen 310 s after its report: past the 300 s
        // limit, and shown as 5 whole minutes.
        QTest::newRow("offline") << std::optional(live) << false << qint64(310) << int(TrayState::HubOffline)
                                 << "Hub hub-a · Hub offline since " + kReport.toLocalTime().toString("HH:mm")
                + " (5 min)";
        // Failing fetches win over a summary that still looks fresh, since it can no longer be
        // kept up to date.
        QTest::newRow("fetches failing") << std::optional(live) << true << qint64(10)
                                         << int(TrayState::NoConnection) << "No connection to the service";
        // Without a summary, the failure flag alone tells this state from the idle one of the
        // first row.
        QTest::newRow("failing before any summary") << none << true << qint64(10) << int(TrayState::NoConnection)
                                                    << "No connection to the service";
    }

    void theTraySaysLiveOfflineOrNoConnection()
    {
        QFETCH(std::optional<DeviceSummary>, summary);
        QFETCH(bool, failing);
        QFETCH(qint64, nowSecs);
        QFETCH(int, state);
        QFETCH(QString, secondLine);
        const QDateTime now = at(nowSecs);
        const TrayState shown = trayState(summary, failing, now);
        QCOMPARE(int(shown), state);
        const QString expected = secondLine.isEmpty() ? QString("Kelvora Desktop") : "Kelvora Desktop\n" + secondLine;
        // The tooltip is given the state just worked out, so the icon and the text are tested as a
        // pair. With no second line expected, it is the first line alone, without a line break.
        QCOMPARE(trayTooltip("hub-a", summary, shown, now), expected);
    }
};

QTEST_GUILESS_MAIN(TestDesktopNotices)
#include "tst_desktop_notices.moc"
