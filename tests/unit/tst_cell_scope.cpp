// The synchronous cell graph: creation, propagation, notification,
// disposal and overrides.

#include <QtTest>

#include "core/state/cells.h"

#include <memory>
#include <stdexcept>
#include <vector>

namespace {

// setValue() forwards to setState(), which lets a test change the state from outside the
// controller. The state starts at 0, a value the rebuild test relies on when it expects 0 again
// after an invalidate.
class CounterController : public Controller<int>
{
public:
    CounterController() : Controller<int>(0) { }
    void setValue(int v) { setState(v); }
};

// Sets 42 in its constructor, so the state is already in place when a scope first asks for it. A
// cell that adds 1 to it must therefore read 43, which the plain controller's 0 could not give.
class FakeCounter : public CounterController
{
public:
    FakeCounter() { setValue(42); }
};

} // namespace

// A cell whose own computation fails, the way a cell that main() must
// override does.
const Provider<QString> mustOverrideProvider = computedProvider<QString>([](Ref &) -> QString {
    // overrides() compares this text word for word. The runtime_error type also keeps this failure
    // apart from the logic_error that the tests expect for a cycle or a refused override.
    throw std::runtime_error("mustOverrideProvider must be overridden");
});

// Each test makes its own Scope, and values live in the scope rather than in the provider, so even
// the shared mustOverrideProvider carries nothing from one test to the next. Counters and lists
// written by onDispose callbacks are declared before the Scope, because its destructor may still
// run those callbacks.
class TestCellScope : public QObject
{
    Q_OBJECT
private slots:
    void createsLazilyAndRecomputesWatchers()
    {
        int builds = 0;
        const auto base = settableProvider<int>(1);
        const auto doubled = computedProvider([&](Ref &ref) {
            ++builds;
            return ref.watch(base) * 2;
        });
        Scope scope;

        QCOMPARE(builds, 0);
        QVERIFY(!scope.contains(doubled));

        QList<int> seen;
        // Watching builds the cell at once but does not call back with the first value: seen gets
        // 10 after the set and never the initial 2. The returned subscription has to stay in a
        // variable, since the watch ends when it is destroyed.
        auto sub = scope.watch(doubled, [&](int v) { seen << v; });
        QCOMPARE(builds, 1);
        QCOMPARE(scope.read(doubled), 2);

        scope.set(base, 5);
        QCOMPARE(seen, QList<int>{10});
        QCOMPARE(builds, 2);

        scope.set(base, 5); // same value: nothing happens
        QCOMPARE(seen, QList<int>{10});
        QCOMPARE(builds, 2);
    }

    // Traces a change through number, parity and label. Going from 2 to 4 leaves parity at 0, so
    // label is not run again; going to 7 makes parity 1, and label runs its second time and turns
    // to "odd".
    void equalResultStopsPropagation()
    {
        int labelBuilds = 0;
        const auto number = settableProvider<int>(2);
        const auto parity = computedProvider([&](Ref &ref) { return ref.watch(number) % 2; });
        const auto label = computedProvider([&](Ref &ref) {
            ++labelBuilds;
            return ref.watch(parity) == 0 ? QStringLiteral("even") : QStringLiteral("odd");
        });
        Scope scope;
        int notified = 0;
        auto sub = scope.watch(label, [&] { ++notified; });

        scope.set(number, 4); // parity recomputes to the same 0
        QCOMPARE(labelBuilds, 1);
        QCOMPARE(notified, 0);

        scope.set(number, 7);
        QCOMPARE(labelBuilds, 2);
        QCOMPARE(notified, 1);
        QCOMPARE(scope.read(label), QStringLiteral("odd"));
    }

    // source feeds sum by two paths. With source at 1 the inputs are (2, 10); with 3 they must be
    // (4, 30), giving 34. Passing the change down one path at a time would run sum on (4, 10)
    // first and report a stray 14.
    void diamondComputesOnceWithConsistentInputs()
    {
        int sumBuilds = 0;
        QList<std::pair<int, int>> inputsSeen;
        const auto source = settableProvider<int>(1);
        const auto plusOne = computedProvider([&](Ref &ref) { return ref.watch(source) + 1; });
        const auto timesTen = computedProvider([&](Ref &ref) { return ref.watch(source) * 10; });
        const auto sum = computedProvider([&](Ref &ref) {
            ++sumBuilds;
            const int a = ref.watch(plusOne);
            const int b = ref.watch(timesTen);
            inputsSeen << std::make_pair(a, b);
            return a + b;
        });
        Scope scope;
        QList<int> seen;
        auto sub = scope.watch(sum, [&](int v) { seen << v; });

        scope.set(source, 3);
        // One run comes from the watch and one from the set. This count rules out an extra run on
        // mixed inputs, which checking only the last pair below would miss.
        QCOMPARE(sumBuilds, 2);
        QCOMPARE(inputsSeen.last(), std::make_pair(4, 30)); // never 4 with the old 10
        QCOMPARE(seen, QList<int>{34});
    }

    void invalidateIsImmediateWhenWatchedAndLazyOtherwise()
    {
        int builds = 0;
        int disposals = 0;
        const auto cell = computedProvider([&](Ref &ref) {
            ref.onDispose([&] { ++disposals; });
            // The value is the number of the run, so a rebuild always gives a different result and
            // a watcher must hear of it. It also tells a fresh run from a kept value.
            return ++builds;
        });
        Scope scope;
        QCOMPARE(scope.read(cell), 1);

        scope.invalidate(cell); // nobody watches: dispose now, rebuild on the next read
        QCOMPARE(disposals, 1);
        QCOMPARE(builds, 1);
        QCOMPARE(scope.read(cell), 2);

        QList<int> seen;
        auto sub = scope.watch(cell, [&](int v) { seen << v; });
        // With a watcher present the old run is disposed and the new one made inside this call, so
        // the counts are right without any read in between.
        scope.invalidate(cell);
        QCOMPARE(disposals, 2);
        QCOMPARE(builds, 3);
        QCOMPARE(seen, QList<int>{3});
    }

    void disposesDependentsBeforeDependencies_data()
    {
        QTest::addColumn<bool>("leafFirst");
        QTest::newRow("dependencies created first") << true;
        QTest::newRow("dependents created first") << false;
    }
    // Both rows must end in the order c, b, a, so disposal has to follow who watches whom and not
    // the order of creation. Each cell registers its callback before it watches, which means the
    // order of registration alone cannot give the result either.
    void disposesDependentsBeforeDependencies()
    {
        QFETCH(bool, leafFirst);
        QStringList order;
        const auto a = computedProvider([&](Ref &ref) {
            ref.onDispose([&] { order << "a"; });
            return 1;
        });
        const auto b = computedProvider([&](Ref &ref) {
            ref.onDispose([&] { order << "b"; });
            return ref.watch(a) + 1;
        });
        const auto c = computedProvider([&](Ref &ref) {
            ref.onDispose([&] { order << "c"; });
            return ref.watch(b) + 1;
        });
        {
            Scope scope;
            // Reading a and then b creates the cells from the bottom up. Without these reads,
            // reading c starts c first, which then pulls in b and a while it is still computing.
            if (leafFirst) {
                scope.read(a);
                scope.read(b);
            }
            QCOMPARE(scope.read(c), 3);
        }
        QCOMPARE(order, (QStringList{"c", "b", "a"}));
    }

    void autoDisposesWhenTheLastWatcherLeaves()
    {
        int builds = 0;
        QStringList disposed;
        const auto inner = computedProvider(
            [&](Ref &ref) {
                ref.onDispose([&] { disposed << "inner"; });
                return 1;
            },
            AutoDispose);
        const auto outer = computedProvider(
            [&](Ref &ref) {
                ++builds;
                ref.onDispose([&] { disposed << "outer"; });
                return ref.watch(inner) + 1;
            },
            AutoDispose);
        Scope scope;
        auto first = scope.watch(outer, [] { });
        auto second = scope.watch(outer, [] { });

        // One of two watchers leaves. The event loop is run here because a drop would only happen
        // on a later turn; checking straight after cancel() would prove nothing.
        first.cancel();
        QCoreApplication::processEvents();
        QVERIFY(scope.contains(outer));
        QVERIFY(disposed.isEmpty());

        second.cancel();
        QVERIFY(scope.contains(outer)); // dropped at the next turn of the loop
        QTRY_VERIFY(!scope.contains(outer));
        QVERIFY(!scope.contains(inner));
        // inner has no watcher but outer, so dropping outer leaves it unwatched and it goes as
        // well, after its dependent.
        QCOMPARE(disposed, (QStringList{"outer", "inner"}));

        auto again = scope.watch(outer, [] { });
        QCOMPARE(builds, 2); // a fresh cell
    }

    // Ending the last watch only schedules the drop. A new watch made before the loop turns must
    // keep the same cell, so the wait gives the scheduled drop time to run and builds must still
    // be 1.
    void handingOverAWatchKeepsTheCell()
    {
        int builds = 0;
        const auto cell = computedProvider([&](Ref &) { return ++builds; }, AutoDispose);
        Scope scope;
        auto oldScreen = std::make_unique<Subscription>(scope.watch(cell, [] { }));
        oldScreen.reset(); // one screen closes ...
        auto newScreen = scope.watch(cell, [] { }); // ... as the next opens
        QTest::qWait(20);
        QVERIFY(scope.contains(cell));
        QCOMPARE(builds, 1);
    }

    // A read does not count as watching. The value is returned and the cell stays until the event
    // loop runs, which QTRY_COMPARE does while it waits for the disposal.
    void readOfAnUnwatchedAutoDisposedCellIsDroppedLater()
    {
        int disposals = 0;
        const auto cell = computedProvider(
            [&](Ref &ref) {
                ref.onDispose([&] { ++disposals; });
                return 7;
            },
            AutoDispose);
        Scope scope;
        QCOMPARE(scope.read(cell), 7);
        QVERIFY(scope.contains(cell));
        QTRY_COMPARE(disposals, 1);
        QVERIFY(!scope.contains(cell));
    }

    void callbacksMayChangeCellsWhileBeingNotified()
    {
        const auto a = settableProvider<int>(0);
        const auto b = settableProvider<int>(0);
        const auto bPlusA = computedProvider([&](Ref &ref) { return ref.watch(b) + ref.watch(a); });
        const auto doubled = computedProvider([&](Ref &ref) { return ref.watch(bPlusA) * 2; });
        Scope scope;
        // Keeps doubled watched, and bPlusA through it, so both belong to the live graph while onA
        // changes b underneath them.
        auto keepDoubled = scope.watch(doubled, [] { });

        int depth = 0;
        int maxDepth = 0;
        QList<int> aSeen;
        QList<int> sumSeenInCallback;
        QList<int> bSeen;
        auto onA = scope.watch(a, [&](int v) {
            ++depth;
            maxDepth = std::max(maxDepth, depth);
            aSeen << v;
            // For v = 1 this makes b 100, so bPlusA is 101 and doubled 202 within the same
            // callback. For v = 2 the values are 200, 202 and 404. A read here must not wait until
            // the running notification has finished.
            scope.set(b, v * 100);
            QCOMPARE(scope.read(doubled), 2 * (v * 100 + v)); // two steps away: fresh
            sumSeenInCallback << scope.read(bPlusA);
            if (v == 1)
                scope.set(a, 2); // a further change of the cell being notified
            --depth;
        });
        auto onB = scope.watch(b, [&](int v) { bSeen << v; });

        scope.set(a, 1);
        // The nested set of a is delivered after the running callback returns, not inside it. That
        // is why depth stays at 1 while aSeen still gets both 1 and 2.
        QCOMPARE(maxDepth, 1); // never re-entered
        QCOMPARE(aSeen, (QList<int>{1, 2}));
        QCOMPARE(sumSeenInCallback, (QList<int>{101, 202}));
        QCOMPARE(bSeen.last(), 200);
        QCOMPARE(scope.read(bPlusA), 202);
    }

    void watcherEndedDuringNotificationIsNotCalled()
    {
        const auto a = settableProvider<int>(0);
        Scope scope;
        int secondCalls = 0;
        int selfCalls = 0;
        // The subscriptions are allocated before the watches exist so that the callbacks can
        // capture them by reference and end them later. The watch on first is made before the
        // other two, and its callback ends second before that watcher has had its turn.
        auto second = std::make_unique<Subscription>();
        auto self = std::make_unique<Subscription>();
        auto first = scope.watch(a, [&] {
            second.reset(); // another watcher goes away mid-notification
        });
        *self = scope.watch(a, [&] {
            ++selfCalls;
            // Destroys the subscription whose callback is running. The later set to 2 shows that
            // the watch has really ended, as selfCalls stays at 1.
            self.reset(); // and one ends itself while running
        });
        *second = scope.watch(a, [&] { ++secondCalls; });

        scope.set(a, 1);
        QCOMPARE(secondCalls, 0);
        QCOMPARE(selfCalls, 1);
        scope.set(a, 2);
        QCOMPARE(selfCalls, 1);
    }

    // sub is declared outside the block so that it outlives the scope. Destroying the scope must
    // make it inactive, and cancelling it afterwards must do nothing rather than reach for the
    // dead scope.
    void subscriptionOutlivingItsScopeIsHarmless()
    {
        const auto a = settableProvider<int>(0);
        Subscription sub;
        {
            Scope scope;
            sub = scope.watch(a, [] { });
            QVERIFY(sub.isActive());
        }
        QVERIFY(!sub.isActive());
        sub.cancel();
    }

    void overrides()
    {
        {
            Scope scope;
            // A plain try block is used because the message is checked too, showing that the
            // exception thrown inside the computation reaches the reader unchanged.
            try {
                scope.read(mustOverrideProvider);
                QFAIL("a cell whose computation fails must not yield a value");
            } catch (const std::runtime_error &e) {
                QCOMPARE(QString::fromUtf8(e.what()),
                         QStringLiteral("mustOverrideProvider must be overridden"));
            }
        }
        {
            Scope scope;
            scope.overrideWith(mustOverrideProvider, QStringLiteral("given"));
            QCOMPARE(scope.read(mustOverrideProvider), QStringLiteral("given"));
        }
        {
            const auto counter = controllerProvider<CounterController>();
            const auto shown = computedProvider([&](Ref &ref) { return ref.watch(counter) + 1; });
            Scope scope;
            // The factory replaces how the controller is made, and dependents see the replacement:
            // shown is 42 + 1. A fixed value is refused for a controller cell with a logic_error,
            // as the last check of this block shows.
            scope.overrideWithFactory(counter, [](Ref &) { return std::make_unique<FakeCounter>(); });
            QCOMPARE(scope.read(shown), 43);
            QVERIFY(dynamic_cast<FakeCounter *>(scope.controller(counter)) != nullptr);
            QVERIFY_THROWS_EXCEPTION(std::logic_error, scope.overrideWith(counter, 1));
        }
        {
            Scope parentLike;
            Scope other; // overrides belong to their scope only
            parentLike.overrideWith(mustOverrideProvider, QStringLiteral("x"));
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, other.read(mustOverrideProvider));
        }
    }

    void controllerNotifiesOnChangeAndIsReplacedOnRebuild()
    {
        const auto counter = controllerProvider<CounterController>();
        Scope scope;
        QList<int> seen;
        auto sub = scope.watch(counter, [&](int v) { seen << v; });
        // QPointer turns null when the object is destroyed, so the test can ask whether the old
        // controller is gone without touching a dangling pointer.
        QPointer<CounterController> first = scope.controller(counter);
        first->setValue(0);
        QVERIFY(seen.isEmpty());
        first->setValue(3);
        QCOMPARE(seen, QList<int>{3});

        // The cell is watched, so it is rebuilt at once with a new controller. Its state goes from
        // 3 back to 0, which is a change, and seen therefore ends as 3, 0.
        scope.invalidate(counter);
        QVERIFY(first.isNull()); // dropped with its run
        CounterController *second = scope.controller(counter);
        QVERIFY(second->isCurrent());
        QCOMPARE(scope.read(counter), 0);
        QCOMPARE(seen, (QList<int>{3, 0}));
    }

    void cycleIsReportedAsFailure()
    {
        // Two cells that watch each other cannot both be defined first. The optional is captured
        // by reference and filled before the read, so second finds first only when it computes.
        // Reading second then leads to first and back to second, which must throw instead of
        // recursing without end.
        std::optional<Provider<int>> first;
        const auto second = computedProvider([&](Ref &ref) { return ref.watch(*first) + 1; });
        first = computedProvider([&](Ref &ref) { return ref.watch(second) + 1; });
        Scope scope;
        QVERIFY_THROWS_EXCEPTION(std::logic_error, scope.read(second));
    }

    // setRoot() takes a plain pointer to a scope on the stack, so the root does not own it.
    // Destroying that scope must reset the root to null, or later callers would get a dangling
    // pointer.
    void rootScope()
    {
        QVERIFY(Scope::root() == nullptr);
        {
            Scope scope;
            Scope::setRoot(&scope);
            QCOMPARE(Scope::root(), &scope);
        }
        QVERIFY(Scope::root() == nullptr);
    }
};

// Gives the tests a QCoreApplication without a GUI. The auto-dispose tests need its event loop for
// the delayed drops.
QTEST_GUILESS_MAIN(TestCellScope)
#include "tst_cell_scope.moc"
