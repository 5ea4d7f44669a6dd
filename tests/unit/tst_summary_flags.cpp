// The consent and AI flags derived from the summary: which entries count,
// and that they follow the last summary while the feed is in error.

#include <QtTest>

#include <QCoro/QCoroSignal>

#include <QJsonDocument>

#include "scripted_feeds.h"
#include "app/providers/consent_providers.h"
#include "app/providers/dashboard_providers.h"
#include "models/summary_readers.h"

namespace {

// A summary from its JSON text; empty text means no summary at all.
std::optional<DeviceSummary> summaryFrom(const QByteArray &json)
{
    if (json.isEmpty())
        return std::nullopt;
    return DeviceSummary::fromJson(QJsonDocument::fromJson(json).object());
}

// Lets a test decide when a waiting coroutine goes on. An opening is not remembered: open()
// releases only those already waiting, and a later wait() needs another open(), which is why one
// gate can hold back several runs in turn.
class Gate : public QObject
{
    Q_OBJECT
public:
    QCoro::Task<void> wait() { co_await qCoro(this, &Gate::opened); }
    void open() { emit opened(); }
signals:
    void opened();
};

} // namespace

class TestSummaryFlags : public QObject
{
    Q_OBJECT

private slots:
    // Only a JSON boolean counts in either entry. A boolean ai_allowed decides by itself;
    // otherwise the consent does, and with neither the AI is not allowed.
    void flags_data()
    {
        QTest::addColumn<QByteArray>("summaryJson");
        QTest::addColumn<std::optional<bool>>("consentAllowed");
        QTest::addColumn<bool>("aiAllowed");
        const std::optional<bool> none;
        const std::optional<bool> yes = true;
        // Holds a value, namely false, and so differs from none: a reported refusal is not the
        // same as no answer.
        const std::optional<bool> no = false;

        QTest::newRow("no summary") << QByteArray() << none << false;
        QTest::newRow("empty summary") << QByteArray("{}") << none << false;
        QTest::newRow("consent without allowed")
            << QByteArray(R"({"consent": {"reason": "x"}})") << none << false;
        QTest::newRow("consent allowed null") << QByteArray(R"({"consent": {"allowed": null}})") << none << false;
        QTest::newRow("consent allowed") << QByteArray(R"({"consent": {"allowed": true}})") << yes << true;
        QTest::newRow("consent refused") << QByteArray(R"({"consent": {"allowed": false}})") << no << false;
        QTest::newRow("ai_allowed false beats consent")
            << QByteArray(R"({"consent": {"allowed": true}, "ai": {"ai_allowed": false}})") << yes << false;
        // The two flags are independent: the refusal is still reported as the consent, while the
        // AI's own entry opens it.
        QTest::newRow("ai_allowed true beats refused consent")
            << QByteArray(R"({"consent": {"allowed": false}, "ai": {"ai_allowed": true}})") << no << true;
        QTest::newRow("ai without ai_allowed falls back to consent")
            << QByteArray(R"({"consent": {"allowed": true}, "ai": {"mode": "auto"}})") << yes << true;
        QTest::newRow("ai_allowed text is skipped")
            << QByteArray(R"({"consent": {"allowed": false}, "ai": {"ai_allowed": "true"}})") << no << false;
        // A 0 is not read as false. It is skipped, and the granted consent decides.
        QTest::newRow("ai_allowed number is skipped")
            << QByteArray(R"({"consent": {"allowed": true}, "ai": {"ai_allowed": 0}})") << yes << true;
        QTest::newRow("consent text is not a boolean")
            << QByteArray(R"({"consent": {"allowed": "true"}})") << none << false;
        QTest::newRow("consent text yes") << QByteArray(R"({"consent": {"allowed": "yes"}})") << none << false;
        QTest::newRow("consent number") << QByteArray(R"({"consent": {"allowed": 1}})") << none << false;
        QTest::newRow("ai_allowed null, no consent") << QByteArray(R"({"ai": {"ai_allowed": null}})") << none << false;
    }
    void flags()
    {
        QFETCH(QByteArray, summaryJson);
        QFETCH(std::optional<bool>, consentAllowed);
        QFETCH(bool, aiAllowed);
        const std::optional<DeviceSummary> decoded = summaryFrom(summaryJson);
        // The readers take a summary, not an optional, so the "no summary" row is checked only
        // through the cells below.
        if (decoded) {
            QCOMPARE(summary::consentAllowed(*decoded), consentAllowed);
            QCOMPARE(summary::aiAllowed(*decoded), aiAllowed);
        }

        // The same through the cells, with the feed replaced by one that
        // sends this summary.
        Scope scope;
        scope.overrideWith(selectedDeviceIdProvider, std::optional<QString>("hub-1"));
        // Replaced before the first watch, so the scripted feed is the one that starts. The
        // summary is captured by value and stays with the factory.
        scope.overrideWithFactory(dashboardSummaryProvider,
                                  [decoded](Ref ref, Emitter<std::optional<DeviceSummary>> out) -> QCoro::Task<void> {
                                      sendSummary(ref, out, decoded);
                                      // Nothing is awaited in this body, so this statement is what
                                      // makes it a coroutine, as the Task return type requires.
                                      co_return;
                                  });
        // The results are named so that they last to the end of the test; left unnamed they would
        // be destroyed at once.
        auto consent = scope.watch(consentAllowedProvider, [] { });
        auto locked = scope.watch(aiLockedProvider, [] { });
        QCOMPARE(scope.read(consentAllowedProvider), consentAllowed);
        // The cell holds the opposite of the reader's flag, so a missing summary, with aiAllowed
        // false, means locked.
        QCOMPARE(scope.read(aiLockedProvider), !aiAllowed);
    }

    void flagsFollowTheLastSummaryThroughAnError()
    {
        // The gate, the counter and the summary are captured by reference in the feed. They are
        // declared before the scope so that they are destroyed after it.
        Gate fetch;
        int runs = 0;
        const std::optional<DeviceSummary> granted = summaryFrom(R"({"consent": {"allowed": true}})");
        Scope scope;
        scope.overrideWith(selectedDeviceIdProvider, std::optional<QString>("hub-1"));
        // The first run delivers a summary and then fails; later runs wait.
        scope.overrideWithFactory(dashboardSummaryProvider,
                                  [&](Ref ref, Emitter<std::optional<DeviceSummary>> out) -> QCoro::Task<void> {
                                      // Counts every start of the feed, which later proves that
                                      // the invalidation really began a second run.
                                      const bool first = ++runs == 1;
                                      if (first && !sendSummary(ref, out, granted))
                                          co_return;
                                      co_await fetch.wait();
                                      // Only the first run fails, and only if it has not been
                                      // replaced while it waited. The second passes this line and
                                      // ends quietly.
                                      if (first && ref.isCurrent())
                                          throw std::runtime_error("summary failed");
                                  });
        QList<bool> lockedSeen;
        // The last argument asks for the present value at once, which is why the list already
        // holds one false before anything has changed.
        auto locked = scope.watch(aiLockedProvider, [&](bool value) { lockedSeen << value; }, true);
        auto consent = scope.watch(consentAllowedProvider, [] { });
        QCOMPARE(lockedSeen, QList<bool>{false});

        fetch.open();
        // The waiting run resumes and throws; the macro keeps the event loop turning until the
        // error shows up or its time limit is reached.
        QTRY_VERIFY(scope.read(dashboardSummaryProvider).hasError());
        QCOMPARE(scope.read(consentAllowedProvider), std::optional<bool>(true));
        QCOMPARE(scope.read(aiLockedProvider), false);

        // A restart by invalidation: still loading, the flags still follow
        // the last summary.
        scope.invalidate(dashboardSummaryProvider);
        QCOMPARE(runs, 2);
        // The second run is held at the gate and has sent nothing, so the flags checked next can
        // only come from the earlier summary.
        QVERIFY(scope.read(dashboardSummaryProvider).isRefreshing());
        QCOMPARE(scope.read(consentAllowedProvider), std::optional<bool>(true));
        QCOMPARE(scope.read(aiLockedProvider), false);
        // The list is the full history of the lock, so even a brief change to locked during the
        // error or the restart would show as a further entry.
        QCOMPARE(lockedSeen, QList<bool>{false}); // never flipped to locked
        fetch.open(); // let the second run end
        // Gives the released run time to finish while the objects it refers to still exist.
        QTest::qWait(10);
    }
};

// No GUI is needed, but the application object is: the waits above rely on its event loop. The
// .moc include covers both Q_OBJECT classes defined here, Gate and the test.
QTEST_GUILESS_MAIN(TestSummaryFlags)
#include "tst_summary_flags.moc"
