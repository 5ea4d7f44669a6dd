// How a QML view model watches cells: a CellWatcher subclass subscribes when
// it is made and lets go when it is destroyed, so closing its screen stops
// an auto-disposed feed.

#include <QtTest>

#include <QQmlComponent>
#include <QQmlEngine>

#include "core/state/cells.h"
#include "support/test_scope.h"

using namespace std::chrono_literals;

namespace {
int g_running = 0;
int g_fetches = 0;
} // namespace

// A feed as the program's are: polls while watched, auto-disposed.
const PollingProvider<int> ticksProvider = pollingProvider<int>(
    [](Ref ref, Emitter<int> out) -> QCoro::Task<void> {
        ++g_running;
        while (out.send(++g_fetches) && co_await ref.pause(5ms)) {
        }
        --g_running;
    },
    AutoDispose);

// The smallest view model: one property computed from one cell.
class TickModel : public CellWatcher
{
    Q_OBJECT
    Q_PROPERTY(int ticks READ ticks NOTIFY ticksChanged)
public:
    explicit TickModel(QObject *parent = nullptr) : CellWatcher(parent)
    {
        watch(ticksProvider, [this](const AsyncValue<int> &value) {
            m_ticks = value.valueOrNull().value_or(0);
            emit ticksChanged();
        });
    }
    int ticks() const { return m_ticks; }

signals:
    void ticksChanged();

private:
    int m_ticks = 0;
};

class TestCellWatcher : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { qmlRegisterType<TickModel>("CellWatcherTest", 1, 0, "TickModel"); }

    void init()
    {
        m_scope = std::make_unique<Scope>();
        Scope::setRoot(m_scope.get());
    }
    void cleanup()
    {
        QTRY_COMPARE(g_running, 0);
        m_scope.reset();
        settleAfterTeardown();
    }

    void closingTheScreenStopsTheFeed()
    {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import CellWatcherTest\n"
                          "TickModel {\n"
                          "    property int shown: ticks\n"
                          "}\n",
                          QUrl());
        std::unique_ptr<QObject> screen(component.create());
        QVERIFY2(screen, qPrintable(component.errorString()));

        QTRY_VERIFY(screen->property("shown").toInt() >= 3); // the binding follows the cell
        QVERIFY(m_scope->contains(ticksProvider));

        screen.reset(); // the screen closes and its model goes
        QTRY_VERIFY(!m_scope->contains(ticksProvider));
        QTRY_COMPARE(g_running, 0);
        const int fetches = g_fetches;
        QTest::qWait(30);
        QCOMPARE(g_fetches, fetches);
    }

    void feedRunsWhileAnyModelWatches()
    {
        auto home = std::make_unique<TickModel>();
        auto devices = std::make_unique<TickModel>();
        QTRY_VERIFY(devices->ticks() >= 2);

        home.reset();
        QTest::qWait(20);
        QVERIFY(m_scope->contains(ticksProvider));
        const int ticks = devices->ticks();
        QTRY_VERIFY(devices->ticks() > ticks);

        devices.reset();
        QTRY_VERIFY(!m_scope->contains(ticksProvider));
    }

    void modelDestroyedDuringNotification()
    {
        // Notified first, the killer closes the other screen (as navigation
        // may) before the victim's turn in the same notification.
        auto killer = std::make_unique<TickModel>();
        auto victim = std::make_unique<TickModel>();
        QObject::connect(killer.get(), &TickModel::ticksChanged, [&] { victim.reset(); });
        QTRY_VERIFY(!victim);
        const int ticks = killer->ticks();
        QTRY_VERIFY(killer->ticks() > ticks);
    }

private:
    std::unique_ptr<Scope> m_scope;
};

QTEST_GUILESS_MAIN(TestCellWatcher)
#include "tst_cell_watcher.moc"
