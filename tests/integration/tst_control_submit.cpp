// Control submission for the selected hub against a real HTTP peer: the
// refusal without a hub, and the cell's value through failure and success.

#include <QtTest>

#include <QTemporaryDir>

#include "app/app_providers.h"
#include "app/auth_state.h"
#include "app/device_state.h"
#include "app/providers/control_providers.h"
#include "core/network/api_error.h"
#include "core/storage/preferences_store.h"
#include "fixed_session.h"
#include "recording_server.h"
#include "task_helpers.h"
#include "support/test_scope.h"

namespace {

using SubmitValue = AsyncValue<ControlSubmitNone>;

// The controller wraps this object under "control" in the request. Its "SELL" action also lets the
// overlap test tell its two requests apart.
const QJsonObject kSell{{"mode", "manual"}, {"action", "SELL"}, {"target_w", 1500}};

// The failure a task ended with (null when it succeeded).
std::exception_ptr failureOf(QCoro::Task<void> task)
{
    try {
        // Runs the task to its end and passes on what it threw. The pointer returned below keeps
        // that same exception object, which lets a test compare it with the error held in the
        // cell.
        awaitTask(std::move(task));
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

QString textOf(const std::exception_ptr &failure)
{
    return describeException(failure);
}

} // namespace

// The tests submit through the controller and watch the cell it publishes, then compare three
// things: the failure the caller gets, the cell's value and the requests the server recorded. Each
// test gets its own scope, server and data directory from init().
class TestControlSubmit : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dataDir;
    std::unique_ptr<RecordingServer> m_server;
    std::unique_ptr<Scope> m_scope;

    ControlSubmitController *notifier() { return m_scope->controller(controlSubmitProvider); }
    SubmitValue value() { return m_scope->read(controlSubmitProvider); }
    void selectHub(const QString &id) { m_scope->controller(selectedDeviceProvider)->setDevice(id); }

private slots:
    void init()
    {
        m_dataDir = std::make_unique<QTemporaryDir>();
        // The variable is set before the preferences store is reset, so that a store opened
        // afterwards finds the temporary directory and not the user's own data.
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dataDir->path()));
        PreferencesStore::resetInstance();
        m_server = std::make_unique<RecordingServer>();
        m_scope = std::make_unique<Scope>();
        m_scope->overrideWith(appEnvProvider, AppEnv{m_server->baseUrl(), QStringLiteral("app-key")});
        m_scope->overrideWithFactory(authControllerProvider,
                                     [](Ref &) { return std::make_unique<FixedSession>(); });
        // The session restores before anything is submitted.
        auto session = m_scope->watch(authControllerProvider, [] { });
        QTRY_VERIFY(m_scope->read(authControllerProvider).hasData());
    }

    void cleanup()
    {
        // Teardown runs from user to used: the scope with its controllers, then whatever work is
        // left to settle, then the store and the server.
        m_scope.reset();
        settleAfterTeardown();
        PreferencesStore::resetInstance();
        m_server.reset();
    }

    void noHubIsRefusedBeforeAnyRequest_data()
    {
        QTest::addColumn<QString>("hub");
        QTest::newRow("none") << QString();
        // A hub id of blanks alone has to count as no hub, just like the empty one.
        QTest::newRow("blank") << QStringLiteral("   ");
    }
    void noHubIsRefusedBeforeAnyRequest()
    {
        QFETCH(QString, hub);
        selectHub(hub);
        QList<SubmitValue> seen;
        // The callback runs on changes and not for the starting value, so the list stays empty
        // unless the submission touches the cell.
        auto watch = m_scope->watch(controlSubmitProvider, [&](const SubmitValue &v) { seen << v; });
        QVERIFY(value().hasData()); // the start state

        const std::exception_ptr failure = failureOf(notifier()->submitControl(kSell));
        QVERIFY(failure);
        // The refusal is a logic_error, unlike a failed request, which ends in an ApiError.
        QVERIFY_THROWS_EXCEPTION(std::logic_error, std::rethrow_exception(failure));
        QCOMPARE(textOf(failure), QStringLiteral("No device selected"));
        QVERIFY(seen.isEmpty()); // the value did not change, not even to loading
        QVERIFY(value().hasData());
        // Gives a request sent by mistake time to arrive before the count.
        QTest::qWait(50);
        QCOMPARE(m_server->requests().size(), 0);
    }

    void failureThenRefusalThenSuccess()
    {
        selectHub(QStringLiteral("hub-1"));
        QList<SubmitValue::Status> statuses;
        auto watch = m_scope->watch(controlSubmitProvider,
                                    [&](const SubmitValue &v) { statuses << v.status(); });

        // A failure: error in the cell, and the very same error for the caller.
        m_server->respondWith(ScriptedResponse::json(500, QJsonObject{{"detail", "hub offline"}}).after(150));
        // The call runs as far as its first wait, so the cell is loading before the task is
        // awaited; the 150 ms delay keeps it so for the check.
        QCoro::Task<void> failing = notifier()->submitControl(kSell);
        QVERIFY(value().isLoading()); // while the request is in flight
        const std::exception_ptr failure = failureOf(std::move(failing));
        QVERIFY(failure);
        try {
            std::rethrow_exception(failure);
        } catch (const ApiError &error) {
            QCOMPARE(error.statusCode(), 500);
        }
        QVERIFY(value().hasError() && !value().isLoading());
        // Exception pointers are equal only when they refer to the same object, so a copy with the
        // same text would fail here.
        QVERIFY(value().error() == failure); // the same object, unchanged
        QCOMPARE(statuses, (QList<SubmitValue::Status>{SubmitValue::Status::Loading, SubmitValue::Status::Error}));
        QCOMPARE(m_server->requests().size(), 1);
        const RecordedRequest sent = m_server->lastRequest();
        QCOMPARE(sent.method, QByteArray("POST"));
        QCOMPARE(sent.path, QByteArray("/v1/app/devices/hub-1/control"));
        // The whole body is compared: the caller's map goes out unchanged, with nothing beside it.
        QCOMPARE(sent.jsonBody(), (QJsonObject{{"control", kSell}}));

        // No hub now: refused, and the earlier error stays as it was.
        selectHub(QString());
        const std::exception_ptr refused = failureOf(notifier()->submitControl(kSell));
        QCOMPARE(textOf(refused), QStringLiteral("No device selected"));
        QVERIFY(value().error() == failure);
        // Still the loading and error steps of the first call; the refusal added neither a step
        // nor a request.
        QCOMPARE(statuses.size(), 2);
        QCOMPARE(m_server->requests().size(), 1);

        // A success after the failure returns the cell to data.
        selectHub(QStringLiteral("hub-2"));
        m_server->respondWith(ScriptedResponse::json(200, QJsonObject{{"ok", true}}));
        QVERIFY(!failureOf(notifier()->submitControl(kSell)));
        QVERIFY(value().hasData());
        QVERIFY(!value().hasError());
        // Skips the two steps of the failed call, leaving those of this one: loading, then data.
        QCOMPARE(statuses.mid(2),
                 (QList<SubmitValue::Status>{SubmitValue::Status::Loading, SubmitValue::Status::Data}));
        QCOMPARE(m_server->lastRequest().path, QByteArray("/v1/app/devices/hub-2/control"));
    }

    // Unlike the control screen's model, the controller does not block a second call while one is
    // running. The requests start in one order and end in the other, and the cell shows whichever
    // ended last.
    void overlappingSubmissionsAreBothSentLastToCompleteWins()
    {
        selectHub(QStringLiteral("hub-1"));
        auto watch = m_scope->watch(controlSubmitProvider, [] { });
        // The first request fails slowly, the second succeeds quickly.
        m_server->setHandler([](const RecordedRequest &request) {
            // The SELL request fails after 300 ms and the other succeeds after 50 ms, so the one
            // sent first finishes last.
            if (request.jsonBody().value("control").toObject().value("action") == QLatin1String("SELL"))
                return ScriptedResponse::json(500, QJsonObject()).after(300);
            return ScriptedResponse::json(200, QJsonObject()).after(50);
        });
        QCoro::Task<void> slow = notifier()->submitControl(kSell);
        QCoro::Task<void> quick = notifier()->submitControl(QJsonObject{{"mode", "auto"}});
        QVERIFY(!failureOf(std::move(quick)));
        QVERIFY(value().hasData()); // the slow one is still in flight
        // One answer is still waiting, which proves that the cell turned to data before the slow
        // request ended.
        QCOMPARE(m_server->pendingAnswers(), 1);
        QVERIFY(failureOf(std::move(slow)));
        // The late failure replaces the data that the newer request had left in the cell.
        QVERIFY(value().hasError());
        QCOMPARE(m_server->requests().size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestControlSubmit)
#include "tst_control_submit.moc"
