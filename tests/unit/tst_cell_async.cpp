// Async cells: AsyncValue, async controllers and polling loops, with the
// cases where a computation is replaced or dropped while it waits.

#include <QtTest>

#include "core/state/cells.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>

#include <chrono>
#include <deque>
#include <memory>
#include <stdexcept>

using namespace std::chrono_literals;
using IntValue = AsyncValue<int>;

namespace {

// Something to wait for that the test releases; waiters resume at the next
// turn of the event loop.
class Gate : public QObject
{
    Q_OBJECT
public:
    // A QCoro task starts running at once, so the counter has gone up by the time the caller gets
    // control back. The result is the text passed to open().
    QCoro::Task<QString> wait()
    {
        ++waiting;
        const QString value = co_await qCoro(this, &Gate::opened);
        --waiting;
        co_return value;
    }
    // Nothing is stored: opening a gate before somebody waits on it is lost, so a test must start
    // the wait first. One call releases all the waiters present.
    void open(const QString &value) { emit opened(value); }

    // Number of coroutines suspended here. Tests poll it to learn that a released wait has really
    // resumed.
    int waiting = 0;

signals:
    void opened(const QString &value);
};

// One gate per build, in the order the builds start.
struct Gates
{
    // Held by pointer because a QObject can't be copied or moved, and because a coroutine keeps
    // using its gate while later builds add more.
    std::deque<std::unique_ptr<Gate>> all;
    Gate &next() { return *all.emplace_back(std::make_unique<Gate>()); }
};

// The text becomes the errorText() of the AsyncValue that carries this exception.
std::exception_ptr failure(const char *text)
{
    return std::make_exception_ptr(std::runtime_error(text));
}

// A controller whose build and rename both finish when the test says so. It keeps a bare pointer
// to the gates, so these have to outlive the scope that owns the controller.
class NameController : public AsyncController<QString>
{
public:
    explicit NameController(Gates *gates) : m_gates(gates) { }

    QCoro::Task<void> rename(Gate *gate)
    {
        // The controller may be freed or replaced during the wait. The weak pointer must be tested
        // first, since isCurrent() can't be called on a freed object.
        QPointer<NameController> self(this);
        // Runs before the first suspension, so listeners have seen the loading state by the time
        // rename() returns to its caller.
        setState(AsyncValue<QString>::loading());
        const QString result = co_await gate->wait();
        if (!self || !isCurrent())
            co_return;
        // The text "fail" is this test's signal for a failed operation; any other text becomes the
        // new name.
        if (result == QLatin1String("fail"))
            setState(AsyncValue<QString>::error(failure("rename failed")));
        else
            setState(AsyncValue<QString>::data(result));
    }

protected:
    QCoro::Task<QString> build() override
    {
        // Takes a new gate on every build, so gate 0 belongs to the first build and gate 1 to the
        // one after an invalidation.
        Gate &gate = m_gates->next();
        co_return co_await gate.wait();
    }

private:
    Gates *m_gates;
};

} // namespace

class TestCellAsync : public QObject
{
    Q_OBJECT
private slots:
    // The rows combine a new state with the previous one through copyWithPrevious(). The flag
    // decides how a new load appears: true is a refresh and keeps the old status, false is a
    // reload and shows loading.
    void asyncValueTransitions_data()
    {
        QTest::addColumn<IntValue>("value");
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("valueOrNull"); // -1: none
        QTest::addColumn<bool>("refreshing");
        QTest::addColumn<bool>("reloading");
        QTest::addColumn<QString>("errorText");

        const auto loading = int(IntValue::Status::Loading);
        const auto data = int(IntValue::Status::Data);
        const auto error = int(IntValue::Status::Error);
        const IntValue one = IntValue::data(1);
        // An error that still carries the value 1, used as the previous state in several rows.
        const IntValue failedAfterOne = IntValue::error(failure("boom")).copyWithPrevious(one);

        QTest::newRow("first load") << IntValue::loading() << loading << -1 << false << false << "";
        QTest::newRow("data") << one << data << 1 << false << false << "";
        QTest::newRow("refresh keeps data")
            << IntValue::loading().copyWithPrevious(one, true) << data << 1 << true << false << "";
        QTest::newRow("reload shows loading")
            << IntValue::loading().copyWithPrevious(one, false) << loading << 1 << false << true << "";
        QTest::newRow("error keeps data") << failedAfterOne << error << 1 << false << false << "boom";
        // A refresh after a failure goes on showing the error and also keeps the older value 1, so
        // both are carried through a second load.
        QTest::newRow("refresh keeps error")
            << IntValue::loading().copyWithPrevious(failedAfterOne, true) << error << 1 << true
            << false << "boom";
        QTest::newRow("reload after error")
            << IntValue::loading().copyWithPrevious(failedAfterOne, false) << loading << 1 << false
            << true << "boom";
        // New data drops the old error and replaces the old value, giving 2 with no error text.
        QTest::newRow("data clears error")
            << IntValue::data(2).copyWithPrevious(failedAfterOne) << data << 2 << false << false << "";
        // With neither a value nor an error to keep, the refresh flag has no effect and the state
        // is a plain first load.
        QTest::newRow("refresh of nothing is a first load")
            << IntValue::loading().copyWithPrevious(IntValue::loading(), true) << loading << -1
            << false << false << "";
    }
    void asyncValueTransitions()
    {
        QFETCH(IntValue, value);
        QFETCH(int, shown);
        QFETCH(int, valueOrNull);
        QFETCH(bool, refreshing);
        QFETCH(bool, reloading);
        QFETCH(QString, errorText);

        QCOMPARE(int(value.shown()), shown);
        QCOMPARE(value.valueOrNull().value_or(-1), valueOrNull);
        QCOMPARE(value.isRefreshing(), refreshing);
        QCOMPARE(value.isReloading(), reloading);
        QCOMPARE(value.errorText(), errorText);
        // hasError() follows the carried error, not the shown status: in the "reload after error"
        // row the status is Loading and the error is still there.
        QCOMPARE(value.hasError(), !errorText.isEmpty());
    }

    // Follows a controller through its first build, a failed rename and a successful one, counting
    // the states a listener receives.
    void asyncControllerBuildsThenRunsOperations()
    {
        Gates gates;
        Gate renameGate;
        const auto names = asyncControllerProvider<NameController>(
            [&](Ref &) { return std::make_unique<NameController>(&gates); });
        Scope scope;
        QList<AsyncValue<QString>> seen;
        // The final true asks for an immediate call with the current state, which is why one entry
        // is present before the event loop has run.
        auto sub = scope.watch(names, [&](const AsyncValue<QString> &v) { seen << v; }, true);
        QCOMPARE(seen.size(), 1);
        QVERIFY(seen.last().isLoading());

        gates.all.at(0)->open(QStringLiteral("alice"));
        // The waiter resumes on a later turn of the event loop, so the new state has to be polled
        // for and not compared at once.
        QTRY_COMPARE(seen.size(), 2);
        QCOMPARE(seen.last().value(), QStringLiteral("alice"));

        NameController *controller = scope.controller(names);
        // The returned task isn't awaited. The call runs up to its wait, so the third state is
        // already recorded on the next line.
        controller->rename(&renameGate);
        QCOMPARE(seen.size(), 3);
        QVERIFY(seen.last().isLoading());
        QCOMPARE(seen.last().valueOrNull(), QStringLiteral("alice")); // readers still get the old one

        renameGate.open(QStringLiteral("fail"));
        QTRY_COMPARE(seen.size(), 4);
        QVERIFY(seen.last().hasError());
        QCOMPARE(seen.last().errorText(), QStringLiteral("rename failed"));
        // The failure keeps the last good name, which the loading state had carried along.
        QCOMPARE(seen.last().valueOrNull(), QStringLiteral("alice"));

        controller->rename(&renameGate);
        // Can be opened straight away because rename() has already reached its wait on this gate.
        renameGate.open(QStringLiteral("bob"));
        // Waits for the value rather than a count, since "alice" stays readable while the rename
        // is loading.
        QTRY_COMPARE(scope.read(names).valueOrNull(), QStringLiteral("bob"));
        QVERIFY(!scope.read(names).hasError());
    }

    // Both finishing orders are tried, because the old build could do harm either by ending the
    // loading state early or by overwriting the new result.
    void invalidationWhileBuildAwaitsDiscardsTheStaleResult_data()
    {
        QTest::addColumn<bool>("staleFinishesFirst");
        QTest::newRow("stale result arrives first") << true;
        QTest::newRow("stale result arrives last") << false;
    }
    void invalidationWhileBuildAwaitsDiscardsTheStaleResult()
    {
        QFETCH(bool, staleFinishesFirst);
        Gates gates;
        const auto names = asyncControllerProvider<NameController>(
            [&](Ref &) { return std::make_unique<NameController>(&gates); });
        Scope scope;
        QStringList dataSeen;
        auto sub = scope.watch(names, [&](const AsyncValue<QString> &v) {
            if (v.hasData())
                dataSeen << v.value();
        });
        // A weak pointer lets the test see when the replaced controller is freed without keeping
        // it alive.
        QPointer<NameController> first = scope.controller(names);
        scope.invalidate(names);
        // The second build starts inside invalidate(), with no turn of the event loop, while the
        // first is still waiting on its own gate.
        QCOMPARE(gates.all.size(), 2u);
        QVERIFY(!first->isCurrent());

        Gate &stale = *gates.all.at(0);
        Gate &fresh = *gates.all.at(1);
        if (staleFinishesFirst) {
            stale.open(QStringLiteral("old"));
            QTRY_VERIFY(first.isNull()); // freed once its build is over
            // The old result has arrived by now, yet the cell must go on loading until the new
            // build delivers.
            QVERIFY(scope.read(names).isLoading());
            fresh.open(QStringLiteral("new"));
        } else {
            fresh.open(QStringLiteral("new"));
            QTRY_COMPARE(dataSeen, QStringList{"new"});
            stale.open(QStringLiteral("old"));
            QTRY_VERIFY(first.isNull());
        }
        QTRY_COMPARE(dataSeen, QStringList{"new"});
        // Gives a late publication time to arrive; the comparison before it would pass even if
        // "old" were to follow a moment later.
        QTest::qWait(10);
        QCOMPARE(dataSeen, QStringList{"new"});
        QCOMPARE(scope.read(names).value(), QStringLiteral("new"));
    }

    // The last watcher leaves while the build is still waiting, and its result then arrives for a
    // cell that no longer exists.
    void disposalWhileBuildAwaitsPublishesNothing()
    {
        Gates gates;
        int disposals = 0;
        const auto names = asyncControllerProvider<NameController>(
            [&](Ref &ref) {
                ref.onDispose([&] { ++disposals; });
                return std::make_unique<NameController>(&gates);
            },
            AutoDispose);
        Scope scope;
        {
            auto sub = scope.watch(names, [] { });
        }
        // Disposal comes some time after the watch ends, not within it, so it is polled for.
        QTRY_COMPARE(disposals, 1);
        QVERIFY(!scope.contains(names));
        gates.all.at(0)->open(QStringLiteral("late"));
        // Falling to 0 proves that the abandoned coroutine did resume; without this the final
        // check might run before the late result had its chance.
        QTRY_COMPARE(gates.all.at(0)->waiting, 0);
        QVERIFY(!scope.contains(names)); // the late result did not bring it back
    }

    // The same feed is restarted in two ways, and the kind of restart decides what readers see in
    // the meantime.
    void restartByInvalidationRefreshesAndByInputReloads()
    {
        Gate fetch;
        const auto input = settableProvider<int>(1);
        const auto feed = pollingProvider<int>([&](Ref ref, Emitter<int> out) -> QCoro::Task<void> {
            // Read through watch() before the first suspension, which ties the run to the input:
            // setting the input later starts a new run.
            const int in = ref.watch(input);
            co_await fetch.wait();
            if (ref.isCurrent())
                out.send(in * 10);
        });
        Scope scope;
        QList<IntValue> seen;
        auto sub = scope.watch(feed, [&](const IntValue &v) { seen << v; });
        // The text doesn't matter here; opening the gate just lets the fetch finish, and 1 * 10 is
        // sent.
        fetch.open({});
        QTRY_COMPARE(scope.read(feed).valueOrNull(), 10);

        // The input is unchanged, so the old 10 still counts as the answer and stays shown as data
        // during the refresh.
        scope.invalidate(feed);
        QVERIFY(seen.last().isRefreshing());
        QCOMPARE(seen.last().shown(), IntValue::Status::Data);
        QCOMPARE(seen.last().valueOrNull(), 10);
        fetch.open({});
        QTRY_VERIFY(scope.read(feed).hasData());

        // The old 10 belongs to input 1, so loading is shown instead. It can still be read through
        // valueOrNull() until 2 * 10 arrives.
        scope.set(input, 2);
        QVERIFY(seen.last().isReloading());
        QCOMPARE(seen.last().shown(), IntValue::Status::Loading);
        QCOMPARE(seen.last().valueOrNull(), 10);
        fetch.open({});
        QTRY_COMPARE(scope.read(feed).valueOrNull(), 20);
    }

    // Two runs of one feed wait on the same gate, and a single release resumes both, so the
    // replaced run gets every chance to publish.
    void staleRunNeverPublishes()
    {
        Gate fetch;
        int runs = 0;
        int staleRefThrew = 0;
        const auto other = settableProvider<int>(0);
        const auto feed = pollingProvider<int>([&](Ref ref, Emitter<int> out) -> QCoro::Task<void> {
            // A local copy per run, since the shared counter will read 2 by the time either run
            // resumes.
            const int run = ++runs;
            co_await fetch.wait();
            if (!ref.isCurrent()) {
                // A replaced run's ref must refuse to read other cells, so that stale code can't
                // act on the scope.
                try {
                    ref.read(other);
                } catch (const CellDisposedError &) {
                    ++staleRefThrew;
                }
            }
            // The replaced run reaches this call too. Its send(1) has to be refused, which leaves
            // 2 as the one value recorded.
            if (!out.send(run))
                co_return;
        });
        Scope scope;
        QList<int> values;
        auto sub = scope.watch(feed, [&](const IntValue &v) {
            if (v.hasData())
                values << v.value();
        });
        scope.invalidate(feed); // restarts at once, the first run still waits
        QCOMPARE(runs, 2);
        QCOMPARE(fetch.waiting, 2);
        fetch.open({});
        QTRY_COMPARE(fetch.waiting, 0);
        QCOMPARE(values, QList<int>{2});
        QCOMPARE(staleRefThrew, 1);
    }

    // Watches a repeating loop for overlapping fetches, then checks that it stops promptly when
    // the last watcher leaves during a long pause.
    void pollingIsSingleFlightAndStopsWhenUnwatched()
    {
        int fetches = 0;
        int inFlight = 0;
        int maxInFlight = 0;
        int running = 0;
        int disposals = 0;
        // Captured by reference, so changing it later affects the running loop from its next pause
        // on.
        auto pause = 5ms;
        const auto feed = pollingProvider<int>(
            [&](Ref ref, Emitter<int> out) -> QCoro::Task<void> {
                ++running;
                ref.onDispose([&] { ++disposals; });
                while (true) {
                    ++fetches;
                    // Raised before the sleep and lowered after it, so overlapping fetches would
                    // push the maximum above 1.
                    maxInFlight = std::max(maxInFlight, ++inFlight);
                    co_await QCoro::sleepFor(15ms);
                    --inFlight;
                    // The run may have ended during the fetch; a refused send means the same and
                    // also leaves the loop.
                    if (!ref.isCurrent() || !out.send(fetches))
                        break;
                    // The result is false when the run ends during the pause, which lets the loop
                    // finish instead of fetching again.
                    if (!co_await ref.pause(pause))
                        break;
                }
                --running;
            },
            AutoDispose);
        Scope scope;
        QList<int> values;
        auto sub = scope.watch(feed, [&](const IntValue &v) { values << v.value(); });
        QTRY_VERIFY(values.size() >= 4);
        QCOMPARE(maxInFlight, 1);
        QCOMPARE(running, 1);

        pause = 10s; // the loop now sits in a long pause after its next value
        const int before = values.size();
        // After one more value the loop enters the 10 s pause, and the cancel below has to
        // interrupt that.
        QTRY_COMPARE(values.size(), before + 1);
        const auto stopAsked = std::chrono::steady_clock::now();
        sub.cancel();
        QTRY_COMPARE(disposals, 1);
        QTRY_COMPARE_WITH_TIMEOUT(running, 0, 1000); // woken, not after 10 s
        QVERIFY(std::chrono::steady_clock::now() - stopAsked < 2s);
        QVERIFY(!scope.contains(feed));
        const int fetchesAtStop = fetches;
        // Longer than the 15 ms fetch, so a loop that was still going would be likely to show up
        // in the count.
        QTest::qWait(50);
        QCOMPARE(fetches, fetchesAtStop);
    }

    // The first fetch sends 1 and the second throws, so the feed has both a value to keep and an
    // error to show.
    void pollingFailureKeepsLastDataAndEndsTheRun()
    {
        int fetches = 0;
        int running = 0;
        const auto feed = pollingProvider<int>([&](Ref ref, Emitter<int> out) -> QCoro::Task<void> {
            ++running;
            while (true) {
                ++fetches;
                co_await QCoro::sleepFor(1ms);
                if (fetches == 2) {
                    // Lowered here as well because the throw skips the line at the end of the
                    // loop.
                    --running;
                    throw std::runtime_error("fetch failed");
                }
                if (!out.send(fetches) || !co_await ref.pause(1ms))
                    break;
            }
            --running;
        });
        {
            Scope scope;
            auto sub = scope.watch(feed, [] { });
            QTRY_VERIFY(scope.read(feed).hasError());
            const IntValue failed = scope.read(feed);
            QCOMPARE(failed.errorText(), QStringLiteral("fetch failed"));
            QCOMPARE(failed.valueOrNull(), 1);
            // Many times the 1 ms pause, so an automatic retry would have raised the count beyond
            // 2.
            QTest::qWait(20);
            QCOMPARE(fetches, 2); // no retry
            QCOMPARE(running, 0);

            scope.invalidate(feed); // a refresh shows the error until the new run delivers
            QCOMPARE(scope.read(feed).shown(), IntValue::Status::Error);
            QTRY_VERIFY(scope.read(feed).hasData());
            // The new run makes fetch number 3 and goes on from there, so the value read may
            // already be higher.
            QVERIFY(scope.read(feed).value() >= 3); // the new run fetched again
        }
        // The loop uses this function's counters by reference, so the test must not return before
        // the loop has ended.
        QTRY_COMPARE(running, 0); // the scope's end stopped the loop
    }

    // A run that ends without sending is neither a value nor an error. Nothing watches the cell
    // here; read() alone starts the run.
    void loopThatReturnsWithoutSendingStaysLoading()
    {
        const auto feed = pollingProvider<int>([](Ref, Emitter<int>) -> QCoro::Task<void> { co_return; });
        Scope scope;
        QVERIFY(scope.read(feed).isLoading());
    }

    // The coroutine never suspends, so its work is done during the build and read() must have the
    // value without a turn of the event loop.
    void synchronousSendDuringBuildIsTheFirstValue()
    {
        const auto latency = settableProvider<std::optional<int>>(5);
        const auto feed = pollingProvider<std::optional<int>>(
            [&](Ref ref, Emitter<std::optional<int>> out) -> QCoro::Task<void> {
                // The shape of a feed whose preconditions fail: write, send none, end.
                ref.set(latency, std::nullopt);
                // Here none is a value in its own right: the state has data, and that data is an
                // empty optional, which differs from still loading.
                out.send(std::nullopt);
                co_return;
            });
        Scope scope;
        int latencyChanges = 0;
        // Set up before the feed starts, so the write made during the feed's build is counted: one
        // change, from 5 to none.
        auto onLatency = scope.watch(latency, [&] { ++latencyChanges; });
        auto onFeed = scope.watch(feed, [] { });
        const AsyncValue<std::optional<int>> value = scope.read(feed);
        QVERIFY(value.hasData());
        QVERIFY(!value.value().has_value());
        QCOMPARE(scope.read(latency), std::nullopt);
        QCOMPARE(latencyChanges, 1);
    }
};

// The QCoreApplication created here supplies the event loop on which the gates, sleeps and pauses
// resume.
QTEST_GUILESS_MAIN(TestCellAsync)
#include "tst_cell_async.moc"
