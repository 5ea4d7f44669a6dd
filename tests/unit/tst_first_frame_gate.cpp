// The gate that holds start-up work until the first frame: waiters resume
// when it opens, and are let go (told so) when the program ends first, so
// none is left suspended at exit.

#include <QtTest>

#include <QCoro/QCoroTask>

#include "app/first_frame_gate.h"

namespace {

// What a waiter heard, or nothing while it still waits.
QCoro::Task<void> waitAtGate(std::optional<bool> &heard)
{
    heard = co_await FirstFrameGate::instance().passed();
}

} // namespace

class TestFirstFrameGate : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        // Other work in this process must never wait on a gate left shut.
        FirstFrameGate::instance().close();
        FirstFrameGate::instance().open();
        QVERIFY(FirstFrameGate::instance().isOpen());
    }

    void anOpenGateLetsWorkThroughAtOnce()
    {
        std::optional<bool> heard;
        waitAtGate(heard);
        QCOMPARE(heard, std::optional<bool>(true));
    }

    // Opened: every waiter goes on, hearing true. Abandoned (the program is
    // ending): every waiter goes on at once, hearing false, and a late first
    // frame lets nothing start. Whichever comes first holds.
    void everyWaiterHearsHowTheGateSettled_data()
    {
        QTest::addColumn<bool>("opened");
        QTest::newRow("first frame drawn") << true;
        QTest::newRow("program ending first") << false;
    }
    void everyWaiterHearsHowTheGateSettled()
    {
        QFETCH(bool, opened);
        FirstFrameGate &gate = FirstFrameGate::instance();
        gate.close();
        std::optional<bool> first, second;
        waitAtGate(first);
        waitAtGate(second);
        QVERIFY(!first && !second);
        opened ? gate.open() : gate.abandon();
        QCOMPARE(first, std::optional<bool>(opened));
        QCOMPARE(second, std::optional<bool>(opened));
        opened ? gate.abandon() : gate.open();
        QCOMPARE(gate.isOpen(), opened);
    }

    void aQuitBeforeTheFirstFrameLetsWaitersGo()
    {
        // As the program runs it: gate shut, window never drawn, and a quit
        // (SIGTERM) ends the event loop before anything queued runs.
        FirstFrameGate &gate = FirstFrameGate::instance();
        gate.close();
        std::optional<bool> heard;
        waitAtGate(heard);
        gate.openAfterFirstFrame(nullptr, std::chrono::minutes(10));
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        qApp->exec();
        QCOMPARE(heard, std::optional<bool>(false));
        QVERIFY(!gate.isOpen());
    }
};

QTEST_MAIN(TestFirstFrameGate)
#include "tst_first_frame_gate.moc"
