// The live summary feeds against a real HTTP peer on loopback: when they
// poll at all, their single-flight cadence, what a failure leaves behind and
// how they come back from it, and that a replaced run's late answer reaches
// nothing.

#include <QtTest>

#include <QElapsedTimer>
#include <QTemporaryDir>

#include "app/app_providers.h"
#include "app/auth_state.h"
#include "app/device_state.h"
#include "app/feed_waker.h"
#include "app/providers/dashboard_providers.h"
#include "app/providers/feed_health.h"
#include "app/providers/hub_feed.h"
#include "app/providers/rwa_providers.h"
#include "core/network/api_client.h"
#include "core/network/api_error.h"
#include "core/storage/preferences_store.h"
#include "fixed_session.h"
#include "recording_server.h"
#include "app/providers/repository_providers.h"
#include "support/test_scope.h"

using namespace std::chrono_literals;

namespace {

// A session that is there at once, without the credential store or a sign-in.
bool isSummaryRequest(const RecordedRequest &request)
{
    return request.path.endsWith("/summary");
}

bool isRwaRequest(const RecordedRequest &request)
{
    return request.path.endsWith("/rwa-summary");
}

// The hub id of a request path "/v1/app/devices/<id>/...".
QString hubOf(const RecordedRequest &request)
{
    return QString::fromUtf8(request.path.split('/').value(4));
}

QList<RecordedRequest> only(const QList<RecordedRequest> &requests,
                            bool (*which)(const RecordedRequest &))
{
    QList<RecordedRequest> selected;
    for (const RecordedRequest &request : requests) {
        if (which(request))
            selected << request;
    }
    return selected;
}

// Each request's summary names its hub, so a test can tell whose answer
// reached the cell.
ScriptedResponse answerFor(const RecordedRequest &request)
{
    if (isRwaRequest(request))
        return ScriptedResponse::json(200, QJsonObject{{"device_id_hash", "hash-" + hubOf(request)},
                                                       {"oracle_registered", true}});
    return ScriptedResponse::json(200, QJsonObject{{"device_status", "online-" + hubOf(request)},
                                                   {"consent", QJsonObject{{"allowed", true}}}});
}

QString statusOf(const SummaryFeedValue &value)
{
    const std::optional<DeviceSummary> summary = summaryOrNull(value);
    return summary ? summary->deviceStatus : QString();
}

} // namespace

class TestSummaryFeeds : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dataDir;
    std::unique_ptr<RecordingServer> m_server;
    std::unique_ptr<Scope> m_scope;

    void makeScope(const QString &appKey, std::optional<QString> token, FeedPauses pauses)
    {
        m_scope = std::make_unique<Scope>();
        m_scope->overrideWith(appEnvProvider, AppEnv{m_server->baseUrl(), appKey});
        m_scope->overrideWithFactory(authControllerProvider, [token](Ref &) {
            return std::make_unique<FixedSession>(token);
        });
        m_scope->overrideWith(feedPausesProvider, pauses);
    }
    void selectHub(const QString &id) { m_scope->controller(selectedDeviceProvider)->setDevice(id); }

    // Hub feeds an hour apart (and an hour between retries), whose summary
    // fetches answer 503 while `failing` holds.
    void startHourlyFeedsThatFailWhen(const bool &failing)
    {
        m_server->setHandler([this, &failing](const RecordedRequest &request) {
            if (failing && isSummaryRequest(request))
                return ScriptedResponse::json(503, QJsonObject());
            return answerFor(request);
        });
        makeScope(QStringLiteral("app-key"), QStringLiteral("tok-1"), FeedPauses{1h, 1h});
        m_scope->overrideWith(feedRetryProvider, FeedRetry{{1h}});
        selectHub(QStringLiteral("hub-1"));
    }

    // The request timeline for the log, in the server's time from the first
    // request, with the test's own steps (marks) in between.
    void logTimeline(const QList<RecordedRequest> &requests, const QList<QPair<qint64, QByteArray>> &marks = {})
    {
        const qint64 origin = requests.isEmpty() ? 0 : requests.first().receivedAtMs;
        QList<QPair<qint64, QByteArray>> lines = marks;
        for (const RecordedRequest &request : requests) {
            const QByteArray answered = request.answeredAtMs < 0
                ? QByteArray("not answered")
                : "answered +" + QByteArray::number(request.answeredAtMs - origin) + " ms";
            lines.append({request.receivedAtMs, request.method + ' ' + request.target + "  " + answered});
        }
        std::stable_sort(lines.begin(), lines.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        for (const auto &[at, text] : lines)
            qInfo("  +%5lld ms  %s", static_cast<long long>(at - origin), text.constData());
    }

private slots:
    void init()
    {
        m_dataDir = std::make_unique<QTemporaryDir>();
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dataDir->path()));
        PreferencesStore::resetInstance();
        m_server = std::make_unique<RecordingServer>();
        m_server->setHandler(answerFor);
    }

    void cleanup()
    {
        m_scope.reset();
        settleAfterTeardown();
        PreferencesStore::resetInstance();
        m_server.reset();
    }

    void missingInputGivesNoneWithoutRequests_data()
    {
        QTest::addColumn<QString>("appKey");
        QTest::addColumn<std::optional<QString>>("token");
        QTest::addColumn<QString>("hub");
        const std::optional<QString> token = QStringLiteral("tok-1");
        QTest::newRow("no hub") << "app-key" << token << "";
        QTest::newRow("blank hub") << "app-key" << token << " \t ";
        QTest::newRow("blank app key") << "  " << token << "hub-1";
        QTest::newRow("empty app key") << "" << token << "hub-1";
        QTest::newRow("blank token") << "app-key" << std::optional<QString>(" ") << "hub-1";
        QTest::newRow("no token") << "app-key" << std::optional<QString>() << "hub-1";
    }
    void missingInputGivesNoneWithoutRequests()
    {
        QFETCH(QString, appKey);
        QFETCH(std::optional<QString>, token);
        QFETCH(QString, hub);
        makeScope(appKey, token, FeedPauses{20ms, 20ms});
        selectHub(hub);
        m_scope->set(dashboardApiLatencyMsProvider, 230); // from an earlier poll

        auto summary = m_scope->watch(dashboardSummaryProvider, [] { });
        auto rwa = m_scope->watch(rwaSummaryProvider, [] { });
        auto latency = m_scope->watch(dashboardApiLatencyMsProvider, [] { });
        QTest::qWait(200); // ten pauses: a loop would have polled by now

        const SummaryFeedValue summaryValue = m_scope->read(dashboardSummaryProvider);
        QVERIFY(summaryValue.hasData());
        QVERIFY(!summaryValue.value().has_value());
        const RwaFeedValue rwaValue = m_scope->read(rwaSummaryProvider);
        QVERIFY(rwaValue.hasData());
        QVERIFY(!rwaValue.value().has_value());
        QCOMPARE(m_scope->read(dashboardApiLatencyMsProvider), std::nullopt);
        QCOMPARE(m_server->requests().size(), 0);
    }

    void cadenceIsSingleFlightAndStopsWhenUnwatched()
    {
        const int fetchMs = 300;
        const FeedPauses pauses{200ms, 350ms};
        m_server->setHandler([&](const RecordedRequest &request) { return answerFor(request).after(fetchMs); });
        makeScope(QStringLiteral("app-key"), QStringLiteral("tok-1"), pauses);
        selectHub(QStringLiteral("hub-1"));

        QList<std::optional<int>> latencies;
        auto latency = m_scope->watch(dashboardApiLatencyMsProvider,
                                      [&](const std::optional<int> &ms) { latencies << ms; });
        auto summary = std::make_unique<Subscription>(m_scope->watch(dashboardSummaryProvider, [] { }));
        auto rwa = std::make_unique<Subscription>(m_scope->watch(rwaSummaryProvider, [] { }));
        QTRY_VERIFY_WITH_TIMEOUT(only(m_server->requests(), isSummaryRequest).size() >= 5
                                     && only(m_server->requests(), isRwaRequest).size() >= 4,
                                 10000);

        const auto checkCadence = [&](const QList<RecordedRequest> &feed, qint64 pauseMs) {
            for (qsizetype i = 1; i < feed.size(); ++i) {
                const RecordedRequest &before = feed.at(i - 1);
                const RecordedRequest &next = feed.at(i);
                QVERIFY2(before.answeredAtMs >= 0 && next.receivedAtMs >= before.answeredAtMs,
                         "a fetch started before the previous one was answered");
                const qint64 period = next.receivedAtMs - before.receivedAtMs;
                // Qt's coarse timers (the server's delay, the feed's pause) may
                // each fire up to 5 % early.
                const qint64 earliest = (fetchMs + pauseMs) * 95 / 100;
                QVERIFY2(period >= earliest && period < fetchMs + pauseMs + 300,
                         qPrintable(QStringLiteral("period %1 ms").arg(period)));
            }
        };
        checkCadence(only(m_server->requests(), isSummaryRequest), pauses.summaryPause.count());
        checkCadence(only(m_server->requests(), isRwaRequest), pauses.rwaPause.count());
        QVERIFY(!latencies.isEmpty());
        QVERIFY(latencies.last().has_value());
        QVERIFY2(*latencies.last() >= fetchMs - 5 && *latencies.last() < fetchMs + 250,
                 qPrintable(QString::number(*latencies.last())));

        // The last watcher leaves: both loops end, in a pause or a fetch.
        QList<QPair<qint64, QByteArray>> marks{{m_server->elapsedMs(), "-- the last watchers leave"}};
        summary.reset();
        rwa.reset();
        QTRY_VERIFY(!m_scope->contains(dashboardSummaryProvider));
        QTRY_VERIFY(!m_scope->contains(rwaSummaryProvider));
        const qsizetype stoppedAt = m_server->requests().size();
        const std::optional<int> lastLatency = m_scope->read(dashboardApiLatencyMsProvider);
        QTest::qWait(3 * (fetchMs + 350));
        QCOMPARE(m_server->requests().size(), stoppedAt);
        QCOMPARE(m_scope->read(dashboardApiLatencyMsProvider), lastLatency); // not reset on close

        // Watched again: a fetch at once, not after a pause (now far longer
        // than the wait allowed here, which leaves room for a busy machine).
        m_scope->set(feedPausesProvider, FeedPauses{10s, 15s});
        marks.append({m_server->elapsedMs(), "-- the summary is watched again"});
        auto again = m_scope->watch(dashboardSummaryProvider, [] { });
        QTRY_COMPARE_WITH_TIMEOUT(only(m_server->requests(), isSummaryRequest).size(),
                                  only(m_server->requests().mid(0, stoppedAt), isSummaryRequest).size() + 1,
                                  3000);
        QTRY_VERIFY_WITH_TIMEOUT(m_scope->read(dashboardSummaryProvider).hasData(), 2000);

        qInfo("Request timeline (fetch %d ms, pauses %lld / %lld ms):", fetchMs,
              static_cast<long long>(pauses.summaryPause.count()),
              static_cast<long long>(pauses.rwaPause.count()));
        logTimeline(m_server->requests(), marks);
    }

    // Failures in a row (a 500, then 503s) keep the last summary beside the
    // error, wait longer each time, and the feed comes back by itself.
    void failedPollsKeepLastSummaryAndTryAgainByThemselves()
    {
        int summaries = 0;
        m_server->setHandler([&](const RecordedRequest &request) {
            if (isSummaryRequest(request)) {
                ++summaries;
                if (summaries == 2)
                    return ScriptedResponse::json(500, QJsonObject{{"detail", "boom"}});
                if (summaries == 3 || summaries == 4)
                    return ScriptedResponse::json(503, QJsonObject());
            }
            return answerFor(request);
        });
        makeScope(QStringLiteral("app-key"), QStringLiteral("tok-1"), FeedPauses{30ms, 10s});
        const FeedRetry retry{{80ms, 160ms, 320ms}};
        m_scope->overrideWith(feedRetryProvider, retry);
        selectHub(QStringLiteral("hub-1"));
        QList<std::optional<int>> latencies;
        auto latency = m_scope->watch(dashboardApiLatencyMsProvider,
                                      [&](const std::optional<int> &ms) { latencies << ms; });
        QList<FeedHealth> health;
        auto healthWatch = m_scope->watch(summaryHealthProvider, [&](const FeedHealth &h) { health << h; });
        QList<SummaryFeedValue> seen;
        std::optional<int> latencyAtFirstSummary;
        auto summary = m_scope->watch(dashboardSummaryProvider, [&](const SummaryFeedValue &value) {
            if (value.hasData() && !latencyAtFirstSummary)
                latencyAtFirstSummary = m_scope->read(dashboardApiLatencyMsProvider).value_or(-1);
            seen << value;
        });

        QTRY_VERIFY(m_scope->read(dashboardSummaryProvider).hasError());
        // Written before its summary was sent.
        QVERIFY(latencyAtFirstSummary.has_value() && *latencyAtFirstSummary >= 0);
        const SummaryFeedValue failed = m_scope->read(dashboardSummaryProvider);
        QCOMPARE(statusOf(failed), QStringLiteral("online-hub-1")); // the last summary stays
        try {
            std::rethrow_exception(failed.error());
        } catch (const ApiError &error) { // passed on unchanged
            QCOMPARE(error.statusCode(), 500);
        }
        QCOMPARE(latencies.size(), 2); // the first poll's, then none
        QCOMPARE(latencies.first(), latencyAtFirstSummary);
        QCOMPARE(latencies.last(), std::nullopt);

        // No key press: the summary comes back after the third failure.
        QTRY_VERIFY_WITH_TIMEOUT(m_scope->read(dashboardSummaryProvider).hasData()
                                     && !m_scope->read(dashboardSummaryProvider).hasError(),
                                 10000);
        QVERIFY(latencies.last().has_value());
        for (const SummaryFeedValue &value : seen)
            QVERIFY(!value.isLoading() || value.hasData()); // the page never went blank
        const QList<RecordedRequest> requests = only(m_server->requests(), isSummaryRequest);
        logTimeline(requests);
        QVERIFY(requests.size() >= 5);
        // Each wait starts when the failed answer came, and grows.
        for (int failure = 1; failure <= 3; ++failure) {
            const RecordedRequest &failedOne = requests.at(failure);
            const RecordedRequest &next = requests.at(failure + 1);
            QVERIFY(failedOne.answeredAtMs >= 0);
            QVERIFY2(next.receivedAtMs - failedOne.answeredAtMs >= retry.after(failure).count() - 5,
                     qPrintable(QStringLiteral("retry %1 came after %2 ms")
                                    .arg(failure)
                                    .arg(next.receivedAtMs - failedOne.answeredAtMs)));
        }
        // Never two at once.
        for (qsizetype i = 1; i < requests.size(); ++i) {
            if (requests.at(i - 1).answeredAtMs >= 0)
                QVERIFY(requests.at(i).receivedAtMs >= requests.at(i - 1).answeredAtMs);
        }
        // The bar's facts: while failing, the last answer and the next try
        // (set later with each longer wait); clear again after the success.
        QList<FeedHealth> failing;
        for (const FeedHealth &h : health) {
            if (h.failing())
                failing << h;
        }
        QCOMPARE(failing.size(), 3);
        for (const FeedHealth &h : failing) {
            QCOMPARE(h.hub, QStringLiteral("hub-1"));
            QVERIFY(h.lastAnswer.has_value() && *h.lastAnswer < *h.retryAt);
            QVERIFY(h.failure.contains("ApiError"));
        }
        QVERIFY(failing.at(0).lastAnswer->msecsTo(*failing.at(0).retryAt) >= retry.after(1).count());
        const FeedHealth now = m_scope->read(summaryHealthProvider);
        QVERIFY(!now.failing() && now.failure.isEmpty());
        QVERIFY(*now.lastAnswer > *failing.last().lastAnswer);
    }

    // A refused session is not tried again by itself; a restart (F5, Retry)
    // fetches at once.
    void refusedSessionWaitsForARestart()
    {
        // Shared with the handler: the 401 has the session checked, and that
        // request may be answered after this test returns.
        const auto refusing = std::make_shared<bool>(true);
        bool &refuse = *refusing;
        m_server->setHandler([refusing](const RecordedRequest &request) {
            if (*refusing && isSummaryRequest(request))
                return ScriptedResponse::json(401, QJsonObject{{"detail", "expired"}});
            return answerFor(request);
        });
        makeScope(QStringLiteral("app-key"), QStringLiteral("tok-1"), FeedPauses{30ms, 20ms});
        m_scope->overrideWith(feedRetryProvider, FeedRetry{{20ms}});
        selectHub(QStringLiteral("hub-1"));
        auto summary = m_scope->watch(dashboardSummaryProvider, [] { });
        // A retry would come 20 ms after the refusal. Wait instead for what
        // does go on meanwhile: ten polls of the oracle feed, 20 ms apart.
        auto rwa = m_scope->watch(rwaSummaryProvider, [] { });
        QTRY_VERIFY(m_scope->read(dashboardSummaryProvider).hasError());
        const qsizetype oracleAtRefusal = only(m_server->requests(), isRwaRequest).size();
        QTRY_VERIFY_WITH_TIMEOUT(only(m_server->requests(), isRwaRequest).size() >= oracleAtRefusal + 10, 10000);
        QCOMPARE(only(m_server->requests(), isSummaryRequest).size(), 1);

        refuse = false;
        m_scope->invalidate(dashboardSummaryProvider);
        QTRY_VERIFY(m_scope->read(dashboardSummaryProvider).hasData()
                    && !m_scope->read(dashboardSummaryProvider).hasError());
    }

    // The oracle feed tries again by itself too, keeping its last summary and
    // leaving the latency (the summary feed's) alone.
    void oracleFeedTriesAgainByItself()
    {
        bool failing = false;
        m_server->setHandler([&](const RecordedRequest &request) {
            if (failing && isRwaRequest(request))
                return ScriptedResponse::json(503, QJsonObject());
            return answerFor(request);
        });
        makeScope(QStringLiteral("app-key"), QStringLiteral("tok-1"), FeedPauses{10s, 30ms});
        m_scope->overrideWith(feedRetryProvider, FeedRetry{{40ms}});
        selectHub(QStringLiteral("hub-1"));
        const std::optional<int> latencyBefore = m_scope->read(dashboardApiLatencyMsProvider);
        auto rwa = m_scope->watch(rwaSummaryProvider, [] { });
        QTRY_VERIFY(m_scope->read(rwaSummaryProvider).hasData());
        failing = true;
        QTRY_VERIFY(m_scope->read(rwaSummaryProvider).hasError());
        QCOMPARE(m_scope->read(rwaSummaryProvider).valueOrNull().value()->deviceIdHash,
                 QStringLiteral("hash-hub-1"));
        const qsizetype failedSoFar = only(m_server->requests(), isRwaRequest).size();
        QTRY_VERIFY(only(m_server->requests(), isRwaRequest).size() >= failedSoFar + 2); // still trying
        failing = false;
        QTRY_VERIFY(m_scope->read(rwaSummaryProvider).hasData() && !m_scope->read(rwaSummaryProvider).hasError());
        QCOMPARE(m_scope->read(dashboardApiLatencyMsProvider), latencyBefore);
    }

    // The network back or the machine awake: a feed waiting to try again
    // fetches at once, and one that is fine fetches now too, keeping its
    // figures on screen meanwhile.
    void wakeFetchesAtOnce()
    {
        bool failing = false;
        startHourlyFeedsThatFailWhen(failing);
        FeedWaker waker(*m_scope);
        QList<SummaryFeedValue> seen;
        auto summary = m_scope->watch(dashboardSummaryProvider, [&](const SummaryFeedValue &value) { seen << value; });
        QTRY_VERIFY(m_scope->read(dashboardSummaryProvider).hasData());

        failing = true;
        seen.clear();
        waker.wake(); // a feed between two polls
        QTRY_VERIFY(m_scope->read(dashboardSummaryProvider).hasError());
        for (const SummaryFeedValue &value : seen)
            QCOMPARE(statusOf(value), QStringLiteral("online-hub-1")); // never blank
        QCOMPARE(only(m_server->requests(), isSummaryRequest).size(), 2);

        failing = false;
        waker.wake(); // a feed waiting an hour to try again
        QTRY_VERIFY(m_scope->read(dashboardSummaryProvider).hasData()
                    && !m_scope->read(dashboardSummaryProvider).hasError());
        QCOMPARE(only(m_server->requests(), isSummaryRequest).size(), 3);

        // The system's network going down and up again: one fetch, when it is back.
        m_scope->set(networkDownProvider, true);
        QCoreApplication::processEvents();
        QCOMPARE(only(m_server->requests(), isSummaryRequest).size(), 3);
        m_scope->set(networkDownProvider, false);
        QTRY_COMPARE(only(m_server->requests(), isSummaryRequest).size(), 4);
        m_scope->set(networkDownProvider, false); // no change, no fetch
        QCoreApplication::processEvents();
        QCOMPARE(only(m_server->requests(), isSummaryRequest).size(), 4);
    }

    // The system's network state is asked for (a plugin load) only once
    // the summary feed has failed: a healthy console never loads it.
    void networkStateOnlyAfterAFailure()
    {
        bool failing = false;
        startHourlyFeedsThatFailWhen(failing);
        FeedWaker waker(*m_scope);
        waker.listenToNetworkOnceFeedsFail();
        auto summary = m_scope->watch(dashboardSummaryProvider, [](const SummaryFeedValue &) {});
        QTRY_VERIFY(m_scope->read(dashboardSummaryProvider).hasData());
        waker.wake();
        QTRY_COMPARE(only(m_server->requests(), isSummaryRequest).size(), 2);
        QCoreApplication::processEvents();
        QVERIFY(!waker.listensToNetwork());

        failing = true;
        waker.wake();
        QTRY_VERIFY(m_scope->read(summaryHealthProvider).failing());
        QTRY_VERIFY(waker.listensToNetwork());
    }

    void sleepIsWallTimeBeyondSteadyTime_data()
    {
        QTest::addColumn<qint64>("wallMs");
        QTest::addColumn<qint64>("steadyMs");
        QTest::addColumn<bool>("slept");
        QTest::newRow("a tick on time") << 15'000LL << 15'000LL << false;
        QTest::newRow("a late tick on a busy machine") << 40'000LL << 40'000LL << false;
        QTest::newRow("just inside the slack") << 45'000LL << 15'000LL << false;
        QTest::newRow("an hour asleep") << 3'615'000LL << 15'000LL << true;
        QTest::newRow("clock set back") << -60'000LL << 15'000LL << false;
    }
    void sleepIsWallTimeBeyondSteadyTime()
    {
        QFETCH(qint64, wallMs);
        QFETCH(qint64, steadyMs);
        QTEST(FeedWaker::slept(wallMs, steadyMs), "slept");
    }

    void trickledFetchEndsAtTheDeadlineAndTheNextRunStartsAtOnce()
    {
        // One byte every 100 ms: each piece is inside the receive limit, so
        // only the whole-request deadline ends the fetch, and the single-flight
        // feed with it.
        bool trickle = true;
        m_server->setHandler([&trickle](const RecordedRequest &request) {
            if (trickle && isSummaryRequest(request))
                return ScriptedResponse::trickle(200, QByteArray(2000, ' '), 100);
            return answerFor(request);
        });
        makeScope(QStringLiteral("app-key"), QStringLiteral("tok-1"), FeedPauses{10s, 15s});
        m_scope->overrideWith(deviceRepositoryProvider,
                              std::make_shared<DeviceRepository>(std::make_shared<ApiClient>(
                                  QStringLiteral("app-key"), m_server->baseUrl(), QStringLiteral("tok-1"),
                                  2000, 300, 800)));
        m_scope->set(dashboardApiLatencyMsProvider, 230); // from an earlier poll
        selectHub(QStringLiteral("hub-1"));
        QElapsedTimer clock;
        clock.start();
        auto summary = m_scope->watch(dashboardSummaryProvider, [] { });

        QTRY_VERIFY_WITH_TIMEOUT(m_scope->read(dashboardSummaryProvider).hasError(), 5000);
        const qint64 failedAfter = clock.elapsed();
        // The upper bound only tells the deadline from the trickle's 200 s.
        QVERIFY2(failedAfter >= 760 && failedAfter < 10000, qPrintable(QString::number(failedAfter)));
        try {
            std::rethrow_exception(m_scope->read(dashboardSummaryProvider).error());
        } catch (const ApiError &error) {
            QCOMPARE(error.kind(), ApiError::Kind::ReceiveTimeout);
            QVERIFY2(error.toString().contains(QStringLiteral("whole-request time limit of 800 ms")),
                     qPrintable(error.toString()));
        }
        QCOMPARE(m_scope->read(dashboardApiLatencyMsProvider), std::nullopt);

        // A pull-to-refresh: the next run asks at once and gets its summary.
        trickle = false;
        const qint64 refreshedAt = m_server->elapsedMs();
        m_scope->invalidate(dashboardSummaryProvider);
        QTRY_COMPARE_WITH_TIMEOUT(only(m_server->requests(), isSummaryRequest).size(), 2, 10000);
        // "At once" against a 10 s pause, with room for a busy machine.
        const qint64 startedAfter = only(m_server->requests(), isSummaryRequest).last().receivedAtMs - refreshedAt;
        QVERIFY2(startedAfter < 5000, qPrintable(QString::number(startedAfter)));
        QTRY_VERIFY_WITH_TIMEOUT(m_scope->read(dashboardSummaryProvider).hasData(), 10000);
        QCOMPARE(statusOf(m_scope->read(dashboardSummaryProvider)), QStringLiteral("online-hub-1"));
        logTimeline(m_server->requests());
    }

    void hubChangeMidFetchDiscardsTheOldAnswer()
    {
        // The old hub answers slowly, after the new one.
        m_server->setHandler([](const RecordedRequest &request) {
            return answerFor(request).after(hubOf(request) == QLatin1String("hub-old") ? 600 : 100);
        });
        makeScope(QStringLiteral("app-key"), QStringLiteral("tok-1"), FeedPauses{10s, 15s});
        selectHub(QStringLiteral("hub-old"));
        QList<std::optional<int>> latencies;
        auto latency = m_scope->watch(dashboardApiLatencyMsProvider,
                                      [&](const std::optional<int> &ms) { latencies << ms; });
        QStringList summaries;
        auto summary = m_scope->watch(dashboardSummaryProvider, [&](const SummaryFeedValue &value) {
            if (value.hasData())
                summaries << statusOf(value);
        });
        QStringList oracles;
        auto rwa = m_scope->watch(rwaSummaryProvider, [&](const RwaFeedValue &value) {
            if (value.hasData() && *value.valuePtr())
                oracles << (*value.valuePtr())->deviceIdHash;
        });
        QTRY_COMPARE(m_server->requests().size(), 2); // both feeds asked for the old hub
        latencies.clear();

        selectHub(QStringLiteral("hub-new"));
        QVERIFY(m_scope->read(dashboardSummaryProvider).isLoading());
        QTRY_COMPARE(m_server->requests().size(), 4);
        QTRY_COMPARE_WITH_TIMEOUT(m_server->pendingAnswers(), 0, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(summaries, QStringList{QStringLiteral("online-hub-new")}, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(oracles, QStringList{QStringLiteral("hash-hub-new")}, 10000);
        QTest::qWait(100); // room for the old answers, sent last, to be dropped

        logTimeline(m_server->requests());
        QCOMPARE(summaries, QStringList{QStringLiteral("online-hub-new")});
        QCOMPARE(oracles, QStringList{QStringLiteral("hash-hub-new")});
        QCOMPARE(latencies.size(), 1); // only the new run's fetch was measured
        QVERIFY2(latencies.first().has_value() && *latencies.first() < 600,
                 qPrintable(QString::number(latencies.first().value_or(-1))));
        QCOMPARE(m_server->requests().size(), 4);
    }
};

QTEST_GUILESS_MAIN(TestSummaryFeeds)
#include "tst_summary_feeds.moc"
