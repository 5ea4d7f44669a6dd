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

    void abandoningResumesEveryWaiterWithFalse()
    {
        FirstFrameGate &gate = FirstFrameGate::instance();
        gate.close();
        std::optional<bool> first, second;
        waitAtGate(first);
        waitAtGate(second);
        QVERIFY(!first && !second);
        gate.abandon();
        QCOMPARE(first, std::optional<bool>(false));
        QCOMPARE(second, std::optional<bool>(false));
        // The program is ending: a late first frame lets nothing start.
        gate.open();
        QVERIFY(!gate.isOpen());
    }

    void openingResumesEveryWaiterWithTrue()
    {
        FirstFrameGate &gate = FirstFrameGate::instance();
        gate.close();
        std::optional<bool> first, second;
        waitAtGate(first);
        waitAtGate(second);
        QVERIFY(!first && !second);
        gate.open();
        QCOMPARE(first, std::optional<bool>(true));
        QCOMPARE(second, std::optional<bool>(true));
        gate.abandon();
        QVERIFY(gate.isOpen());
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
