// The connection bar and the side rail's status card.

#include "features/connection/connection_view.h"

#include <QtTest>

#include "support/shown.h"

using namespace connection;

namespace {

// A fixed local time passed to buildView() in place of the real clock, so the clock times in the
// expected texts hold on each run: 180 seconds before 14:05 reads as 14:02.
const QDateTime kNow = QDateTime(QDate(2026, 3, 10), QTime(14, 5, 0));

QDateTime secsAgo(qint64 secs)
{
    return kNow.addSecs(-secs);
}

// Builds a summary whose last report lies the given number of seconds before kNow, stored as ISO
// text because lastSeenTs is a string.
DeviceSummary reportedAgo(qint64 secs, const QString &status = "active")
{
    DeviceSummary s;
    s.deviceStatus = status;
    s.lastSeenTs = secsAgo(secs).toString(Qt::ISODateWithMs);
    return s;
}

} // namespace

class TestConnectionView : public QObject
{
    Q_OBJECT
private slots:
    void bar_data()
    {
        QTest::addColumn<bool>("networkDown");
        QTest::addColumn<int>("lastAnswerSecsAgo"); // -1: never answered
        QTest::addColumn<qint64>("retryInMs");
        QTest::addColumn<QString>("text");
        // Besides the clock time, the age is given in its largest unit: 180 s reads as 3 min and
        // 3600 s as 1 h.
        QTest::newRow("server failing")
            << false << 180 << 20'000LL << "Connection lost · last update 14:02 (3 min ago) · retrying in 20 s";
        // 4100 ms must read as 5 s, not 4, so the bar never promises a retry earlier than it
        // comes.
        QTest::newRow("part of a second left rounds up")
            << false << 40 << 4'100LL << "Connection lost · last update 14:04 (40 s ago) · retrying in 5 s";
        QTest::newRow("a minute's wait") << false << 3600 << 60'000LL
                                         << "Connection lost · last update 13:05 (1 h ago) · retrying in 1 min";
        QTest::newRow("never answered") << false << -1 << 5'000LL << "Connection lost · retrying in 5 s";
        // A retry time 300 ms in the past gives "now" rather than zero or a negative wait.
        QTest::newRow("the wait is over") << false << 30 << -300LL
                                          << "Connection lost · last update 14:04 (30 s ago) · retrying now";
        QTest::newRow("system says no network")
            << true << 180 << 20'000LL << "No network · last update 14:02 (3 min ago) · retrying in 20 s";
    }
    void bar()
    {
        QFETCH(bool, networkDown);
        QFETCH(int, lastAnswerSecsAgo);
        QFETCH(qint64, retryInMs);
        ConnectionInputs in;
        in.networkDown = networkDown;
        in.health.hub = "hub-1";
        // A negative value leaves lastAnswer unset, and the text then drops its "last update"
        // part.
        if (lastAnswerSecsAgo >= 0)
            in.health.lastAnswer = secsAgo(lastAnswerSecsAgo);
        in.health.retryAt = kNow.addMSecs(retryInMs);
        const ConnectionView v = buildView(in, kNow);
        QVERIFY(v.shown);
        QTEST(v.text, "text");
        // The short form keeps the head and the wait.
        QFETCH(QString, text);
        // Joins the first and last parts of the full text, such as "Connection lost · retrying in
        // 20 s". For the row that never had an answer there are only two parts, so both forms are
        // equal.
        QCOMPARE(v.shortText, text.section(" · ", 0, 0) + " · " + text.section(" · ", -1));
        QCOMPARE(v.retryLabel, QString("Retry now"));
        QCOMPARE(v.statusTitle, networkDown ? QString("No network") : QString("Connection lost"));
        QVERIFY(v.statusWarning);
    }

    // Not failing: no bar, even when the system says there is no network
    // (a backend on this machine still answers then); the rail tells the
    // hub's state.
    void rail_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("hub");
        QTest::addColumn<int>("reportedSecsAgo"); // -1: no summary, -2: never reported, -3: unreadable time
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("warning");
        const int data = LoadState::Data;
        QTest::newRow("live hub") << data << "hub-1" << 20 << "Console Ready" << false;
        QTest::newRow("silent hub") << data << "hub-1" << 900 << "Hub offline" << true;
        QTest::newRow("never reported") << data << "hub-1" << -2 << "Waiting for the hub" << true;
        QTest::newRow("reported, time unreadable") << data << "hub-1" << -3 << "Hub offline" << true;
        QTest::newRow("no hub on the account") << data << "" << -1 << "No hub yet" << true;
        QTest::newRow("loading") << int(LoadState::Loading) << "hub-1" << -1 << "Console Ready" << false;
    }
    void rail()
    {
        QFETCH(int, page);
        QFETCH(QString, hub);
        QFETCH(int, reportedSecsAgo);
        ConnectionInputs in;
        // Set for each row, so the checks show that a missing network alone neither opens the bar
        // nor changes the rail's title. The health fields stay at their defaults here, unlike in
        // bar().
        in.networkDown = true;
        // The clamp turns the codes -1 and -3 into 0 seconds. The unreadable row thus starts as a
        // fresh report, and only the broken time text can make it read as offline. Code -2 takes
        // an empty summary instead.
        DeviceSummary s = reportedSecsAgo == -2 ? DeviceSummary{} : reportedAgo(std::max(reportedSecsAgo, 0));
        if (reportedSecsAgo == -3)
            s.lastSeenTs = "soon";
        in.shown = shown(LoadState::Value(page), hub, reportedSecsAgo == -1 ? nullptr : &s);
        const ConnectionView v = buildView(in, kNow);
        QVERIFY(!v.shown);
        QTEST(v.statusTitle, "title");
        QTEST(v.statusWarning, "warning");
        // 900 seconds before 14:05 is 13:50, the time this row's text must name. The other rows
        // have no expected text, so the check is tied to the row's name.
        if (QByteArray(QTest::currentDataTag()) == "silent hub")
            QCOMPARE(v.statusText, QString("No report from the hub since 13:50. Check its power and network."));
    }
};

QTEST_GUILESS_MAIN(TestConnectionView)
#include "tst_connection_view.moc"
