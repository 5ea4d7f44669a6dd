/*
 * Runs the watchdog against a hand-made reply and real timers, with no network. The constructor
 * takes the limits in order: connect, receive, deadline and body size. The connect limit holds
 * until a first sign of a connection, the receive limit then starts anew with each piece, and the
 * deadline runs on regardless. Each test emits the signals of one situation, then checks which
 * limit expired and how often the reply was aborted.
 */
#include <QtTest>

#include <QElapsedTimer>
#include <QNetworkReply>

#include "core/network/transfer_watchdog.h"

// Lets the enum be used as a test data column and be fetched by type.
Q_DECLARE_METATYPE(TransferWatchdog::Limit)

namespace {

// A reply the test drives by emitting its progress signals by hand.
class FakeReply : public QNetworkReply
{
public:
    FakeReply() { open(QIODevice::ReadOnly); }

    // The error and the finished state are set before the signals go out, so a slot sees the reply
    // as already ended. A finished reply returns early, so the counter holds only the aborts that
    // had an effect.
    void abort() override
    {
        if (isFinished())
            return;
        ++aborts;
        setError(OperationCanceledError, QStringLiteral("Operation canceled"));
        setFinished(true);
        emit errorOccurred(OperationCanceledError);
        emit finished();
    }
    // The header is set first, so whoever handles the signal can already read the length.
    void declareLength(qint64 bytes)
    {
        setHeader(QNetworkRequest::ContentLengthHeader, bytes);
        emit metaDataChanged();
    }
    // Ends the reply without an error and without touching the abort count.
    void finishNormally()
    {
        setFinished(true);
        emit finished();
    }

    int aborts = 0;

protected:
    // There is never any data to read; the arrival of bytes is played by the signals alone.
    qint64 readData(char *, qint64) override { return -1; }
};

} // namespace

class TestTransferWatchdog : public QObject
{
    Q_OBJECT

private slots:
    void nothingHappensIsConnectTimeout()
    {
        FakeReply reply;
        // The receive limit is a minute away, so within the 2 s allowed only the connect limit can
        // expire.
        auto *watchdog = new TransferWatchdog(&reply, 150, 60000);
        QTRY_COMPARE_WITH_TIMEOUT(watchdog->expired(), TransferWatchdog::Limit::Connect, 2000);
        QVERIFY(reply.isFinished());
        QCOMPARE(reply.aborts, 1);
    }

    void connectionSignsStopTheConnectLimit_data()
    {
        QTest::addColumn<int>("sign");
        QTest::addColumn<TransferWatchdog::Limit>("expected");
        // Connect limit 100 ms, receive limit 400 ms; after 250 ms the
        // connect limit would have run out, the receive limit not yet.
        QTest::newRow("request sent") << 0 << TransferWatchdog::Limit::Receive;
        QTest::newRow("headers arrived") << 1 << TransferWatchdog::Limit::Receive;
        QTest::newRow("body bytes arrived") << 2 << TransferWatchdog::Limit::Receive;
        // While the request body is still going out, 10 of 100 bytes here, silence from the server
        // is normal, so neither limit may run.
        QTest::newRow("upload under way: no limit") << 3 << TransferWatchdog::Limit::None;
    }
    void connectionSignsStopTheConnectLimit()
    {
        QFETCH(int, sign);
        QFETCH(TransferWatchdog::Limit, expected);
        FakeReply reply;
        auto *watchdog = new TransferWatchdog(&reply, 100, 400);
        switch (sign) {
        case 0: emit reply.requestSent(); break;
        case 1: emit reply.metaDataChanged(); break;
        case 2: emit reply.readyRead(); break;
        case 3: emit reply.uploadProgress(10, 100); break;
        }
        QTest::qWait(250);
        QCOMPARE(watchdog->expired(), TransferWatchdog::Limit::None);
        // Now 950 ms have passed in all, well beyond the receive limit of 400 ms, so a limit that
        // was running has expired.
        QTest::qWait(700);
        QCOMPARE(watchdog->expired(), expected);
        QCOMPARE(reply.aborts, expected == TransferWatchdog::Limit::None ? 0 : 1);
    }

    void eachPieceRestartsTheReceiveLimit()
    {
        FakeReply reply;
        auto *watchdog = new TransferWatchdog(&reply, 100, 200);
        emit reply.requestSent();
        QElapsedTimer clock;
        clock.start();
        // Pieces come about every 60 ms against a limit of 200 ms. Over 700 ms the limit would
        // have run out three times if they did not restart it.
        while (clock.elapsed() < 700) {
            QTest::qWait(60);
            emit reply.readyRead();
        }
        QCOMPARE(watchdog->expired(), TransferWatchdog::Limit::None);
        // The pieces have stopped, so the same limit must now expire.
        QTRY_COMPARE_WITH_TIMEOUT(watchdog->expired(), TransferWatchdog::Limit::Receive, 2000);
    }

    void finishedReplyIsLeftAlone()
    {
        FakeReply reply;
        auto *watchdog = new TransferWatchdog(&reply, 100, 100);
        emit reply.requestSent();
        reply.finishNormally();
        // Three times either limit, so a timer still running after the finish would have aborted.
        QTest::qWait(300);
        QCOMPARE(watchdog->expired(), TransferWatchdog::Limit::None);
        QCOMPARE(reply.aborts, 0);
    }

    void deadlineRunsWhateverArrives()
    {
        FakeReply reply;
        auto *watchdog = new TransferWatchdog(&reply, 100, 200, 500);
        emit reply.requestSent();
        QElapsedTimer clock;
        clock.start();
        // Progress about every 50 ms keeps the 200 ms receive limit from expiring, which leaves
        // the deadline of 500 ms. The cap of 3 s ends the loop if no limit expires.
        while (watchdog->expired() == TransferWatchdog::Limit::None && clock.elapsed() < 3000) {
            QTest::qWait(50);
            emit reply.downloadProgress(clock.elapsed(), -1); // a byte now and then
        }
        QCOMPARE(watchdog->expired(), TransferWatchdog::Limit::Deadline);
        // The lower bound allows for coarse timers, which may fire up to 5 % early: 475 ms for
        // 500. The upper bound is wide, for slow machines.
        QVERIFY2(clock.elapsed() >= 470 && clock.elapsed() < 2500, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(reply.aborts, 1);
    }

    void bodySizeLimit_data()
    {
        QTest::addColumn<int>("how");
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<TransferWatchdog::Limit>("expected");
        // Limit 1000 bytes.
        QTest::newRow("declared, one past") << 0 << qint64(1001) << TransferWatchdog::Limit::BodySize;
        // The limit itself is still allowed: 1000 bytes pass and 1001 do not.
        QTest::newRow("declared, exactly") << 0 << qint64(1000) << TransferWatchdog::Limit::None;
        QTest::newRow("received, one past") << 1 << qint64(1001) << TransferWatchdog::Limit::BodySize;
        QTest::newRow("received, exactly") << 1 << qint64(1000) << TransferWatchdog::Limit::None;
    }
    void bodySizeLimit()
    {
        QFETCH(int, how);
        QFETCH(qint64, bytes);
        QFETCH(TransferWatchdog::Limit, expected);
        FakeReply reply;
        // The three time limits are 0 and so switched off; only the size can end this reply.
        auto *watchdog = new TransferWatchdog(&reply, 0, 0, 0, 1000);
        emit reply.requestSent();
        // The size can be known beforehand from the header or only from the bytes counted so far,
        // with -1 for an unknown total. Both ways must stop at the same number.
        if (how == 0)
            reply.declareLength(bytes);
        else
            emit reply.downloadProgress(bytes, -1);
        QCOMPARE(watchdog->expired(), expected); // at once, not after a wait
        QCOMPARE(reply.aborts, expected == TransferWatchdog::Limit::None ? 0 : 1);
    }

    void zeroMeansNoLimit()
    {
        FakeReply reply;
        // A limit of 0 taken literally would expire at once; the wait shows that it does not.
        auto *watchdog = new TransferWatchdog(&reply, 0, 0);
        emit reply.requestSent();
        QTest::qWait(200);
        QCOMPARE(watchdog->expired(), TransferWatchdog::Limit::None);
    }
};

QTEST_GUILESS_MAIN(TestTransferWatchdog)
#include "tst_transfer_watchdog.moc"
