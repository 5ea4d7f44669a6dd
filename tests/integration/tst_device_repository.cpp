/*
 * Drives a DeviceRepository through real HTTP requests to a recording server and checks both
 * directions: what went out (method, target, headers, JSON body) and what came back as a value or
 * a typed error. A test typically scripts the reply, builds the repository over an ApiClient aimed
 * at the server's base URL, waits for the returned task and only then reads the last recorded
 * request. Transport and status failures are expected as ApiError, while a successful reply of the
 * wrong JSON shape is expected as DecodingError. Servers and repositories are local to each test,
 * so no state passes between them.
 */
#include <QtTest>

#include "core/network/api_error.h"
#include "models/decoding_error.h"
#include "repositories/device_repository.h"
#include "support/recording_server.h"
#include "support/task_helpers.h"

namespace {

// The app key and the default token reappear literally in the header checks of fetchSummary, and
// unreachableServerIsConnectionError searches for the token, so changing either means changing
// those tests too.
std::shared_ptr<ApiClient> clientFor(const QString &baseUrl, const QString &token = QStringLiteral("tok-1"))
{
    return std::make_shared<ApiClient>(QStringLiteral("app-key"), baseUrl, token);
}

} // namespace

// Qt Test finds the tests as private slots through the meta-object. A slot ending in _data runs
// first and fills a table; the slot of the same name then runs once per row.
class TestDeviceRepository : public QObject
{
    Q_OBJECT

private slots:
    void fetchSummary()
    {
        RecordingServer server;
        server.respondWith(ScriptedResponse::json(
            200, QJsonObject{{"device_id", "hub-1"}, {"device_status", "active"}, {"last_seen_ts", 1710000000},
                             {"latest", QJsonObject{{"pv_w", 900}}}, {"kpis", QJsonObject{{"events_24h", 2}}}}));
        DeviceRepository repository(clientFor(server.baseUrl()));

        const DeviceSummary summary = awaitTask(repository.fetchSummary(QStringLiteral("hub-1")));

        QCOMPARE(summary.deviceStatus, QStringLiteral("active"));
        // The reply holds a JSON number and the summary holds text: 1710000000 must come out as
        // plain digits, with no exponent or decimals.
        QCOMPARE(summary.lastSeenTs, std::optional<QString>("1710000000"));
        QCOMPARE(summary.latest, std::optional<QJsonObject>(QJsonObject{{"pv_w", 900}}));
        QCOMPARE(summary.kpis, (QJsonObject{{"events_24h", 2}}));
        // These three parts are absent from the reply. Absence gives empty values, whereas a part
        // of the wrong type is an error, as the "summary kpis list" row below shows.
        QVERIFY(summary.consent.isEmpty() && summary.ai.isEmpty() && summary.traces.isEmpty());
        const RecordedRequest request = server.lastRequest();
        QCOMPARE(request.method, QByteArray("GET"));
        // The caller passes only the hub id, so the query string is the repository's own addition
        // and part of the expected request.
        QCOMPARE(request.target, QByteArray("/v1/app/devices/hub-1/summary?n=120"));
        QCOMPARE(request.header("authorization"), QByteArray("Bearer tok-1"));
        QCOMPARE(request.header("x-app-key"), QByteArray("app-key"));
    }

    void fetchRwaSummary()
    {
        RecordingServer server;
        server.respondWith(ScriptedResponse::json(
            200, QJsonObject{{"oracle_registered", "true"}, {"ekwh_balance", QJsonObject{{"display", "12.5"}}},
                             {"reference_price", QJsonObject{{"set", true}}}}));
        DeviceRepository repository(clientFor(server.baseUrl()));

        const RwaSummary summary = awaitTask(repository.fetchRwaSummary(QStringLiteral("hub-1")));

        // The reply carries the text "true", not a JSON boolean, and text must not count as
        // registered.
        QVERIFY(!summary.oracleRegistered);
        // No next action is in the reply, so this is the fallback.
        QCOMPARE(summary.nextAction, QStringLiteral("unknown"));
        // The amount arrives as the text "12.5" and is parsed to a number; the unit is missing
        // from the reply and falls back to eKWH.
        QCOMPARE(summary.ekwhBalance, (EkwhBalance{12.5, QStringLiteral("eKWH")}));
        QCOMPARE(summary.referencePrice, (ReferencePrice{true, std::nullopt}));
        QCOMPARE(server.lastRequest().method, QByteArray("GET"));
        QCOMPARE(server.lastRequest().target, QByteArray("/v1/app/devices/hub-1/rwa-summary"));
    }

    void commandsSendTheirBodies()
    {
        RecordingServer server;
        server.respondWith(ScriptedResponse::json(200, QJsonObject{{"ignored", true}}));
        DeviceRepository repository(clientFor(server.baseUrl()));
        const QJsonObject control{{"mode", "manual"}, {"action", "SELL"}, {"auto", false}};

        awaitTask(repository.setControl(QStringLiteral("hub-1"), control));
        QCOMPARE(server.lastRequest().method, QByteArray("POST"));
        QCOMPARE(server.lastRequest().target, QByteArray("/v1/app/devices/hub-1/control"));
        // Callers pass the bare control object; the repository wraps it under "control".
        QCOMPARE(server.lastRequest().jsonBody(), (QJsonObject{{"control", control}}));

        awaitTask(repository.setConsent(QStringLiteral("hub-1"), true, QStringLiteral("user_opt_in")));
        QCOMPARE(server.lastRequest().target, QByteArray("/v1/app/devices/hub-1/consent"));
        // The policy version is not an argument: the repository adds it to each consent.
        QCOMPARE(server.lastRequest().jsonBody(),
                 (QJsonObject{{"allowed", true}, {"reason", "user_opt_in"}, {"policy_version", "mobile_v1"}}));

        awaitTask(repository.setConsent(QStringLiteral("hub-1"), false, QString()));
        // A refusal has to be sent explicitly. If the key were dropped, value() would give an
        // undefined value, which differs from false.
        QCOMPARE(server.lastRequest().jsonBody().value("allowed"), QJsonValue(false));
    }

    void sourceDiscoveryReturnsTheBody()
    {
        RecordingServer server;
        const QJsonObject discovery{{"candidates", QJsonArray{QJsonObject{{"ip", "192.168.1.5"}}}},
                                    {"selected", QJsonValue::Null}};
        server.respondWith(ScriptedResponse::json(200, discovery));
        DeviceRepository repository(clientFor(server.baseUrl()));

        // The body comes back whole, including "selected" with its null; losing that key would
        // make the objects unequal.
        QCOMPARE(awaitTask(repository.fetchSourceDiscovery(QStringLiteral("hub-1"))), discovery);
        QCOMPARE(server.lastRequest().method, QByteArray("GET"));
        QCOMPARE(server.lastRequest().target, QByteArray("/v1/app/devices/hub-1/source-discovery"));
    }

    void upsertOnboardingProfile_data()
    {
        QTest::addColumn<QJsonObject>("answer");
        // The column type must be exactly the one named in QFETCH, or the fetch fails at run time.
        QTest::addColumn<std::optional<QString>>("wallet");
        using W = std::optional<QString>;
        QTest::newRow("trimmed") << QJsonObject{{"beneficiary_wallet", "  0xabc \n"}} << W("0xabc");
        QTest::newRow("absent") << QJsonObject{{"ok", true}} << W();
        QTest::newRow("null") << QJsonObject{{"beneficiary_wallet", QJsonValue::Null}} << W();
        // Trimming two blanks leaves "", which is still a present value and so differs from the
        // empty optional of the absent and null rows.
        QTest::newRow("blank stays text") << QJsonObject{{"beneficiary_wallet", "  "}} << W("");
        // A number is accepted and turned into its decimal text rather than rejected.
        QTest::newRow("number") << QJsonObject{{"beneficiary_wallet", 42}} << W("42");
    }
    void upsertOnboardingProfile()
    {
        QFETCH(QJsonObject, answer);
        QFETCH(std::optional<QString>, wallet);
        RecordingServer server;
        server.respondWith(ScriptedResponse::json(200, answer));
        DeviceRepository repository(clientFor(server.baseUrl()));
        const QJsonObject config{{"host", "192.168.1.5"}, {"port", 502}};

        QCOMPARE(awaitTask(repository.upsertOnboardingProfile(QStringLiteral("hub-1"), config,
                                                              QStringLiteral("modbus_tcp"))),
                 wallet);
        QCOMPARE(server.lastRequest().method, QByteArray("POST"));
        QCOMPARE(server.lastRequest().target, QByteArray("/v1/app/devices/hub-1/assigned-beneficiary"));
        // Whole-object equality also proves that nothing else is sent, such as the hub id, which
        // is only in the path.
        QCOMPARE(server.lastRequest().jsonBody(),
                 (QJsonObject{{"connector_type", "modbus_tcp"}, {"connector_config", config}}));
    }

    void hubIdIsOnePercentEncodedSegment_data()
    {
        QTest::addColumn<QString>("deviceId");
        QTest::addColumn<QByteArray>("segment");
        // A raw slash would split the id into two path segments; as %2F it stays inside one.
        QTest::newRow("blank and slash") << "hub 1/a" << QByteArray("hub%201%2Fa");
        // Left raw, "?" would start the query and "#" a fragment, cutting the path short.
        QTest::newRow("query and fragment marks") << "a?b#c" << QByteArray("a%3Fb%23c");
        QTest::newRow("percent and plus") << "50%+1" << QByteArray("50%25%2B1");
        QTest::newRow("dots inside") << "a..b" << QByteArray("a..b");
        QTest::newRow("three dots") << "..." << QByteArray("...");
        // The id is literal text, so its percent sign is encoded too: "%2E" becomes "%252E" and
        // decodes back to "%2E", not to a dot.
        QTest::newRow("encoded dot as text") << "%2E" << QByteArray("%252E");
        // Escapes are made from UTF-8 bytes, so the one letter ü becomes two of them, C3 and BC.
        QTest::newRow("non-ascii") << "hüb" << QByteArray("h%C3%BCb");
    }
    void hubIdIsOnePercentEncodedSegment()
    {
        QFETCH(QString, deviceId);
        QFETCH(QByteArray, segment);
        QCOMPARE(DeviceRepository::devicePath(deviceId, QStringLiteral("summary")),
                 QStringLiteral("/v1/app/devices/") + QString::fromLatin1(segment) + QStringLiteral("/summary"));
        RecordingServer server;
        DeviceRepository repository(clientFor(server.baseUrl()));

        awaitTask(repository.setControl(deviceId, QJsonObject()));

        // devicePath was checked as a string above; this checks the path as received, which would
        // reveal a later step decoding or re-encoding it.
        QCOMPARE(server.lastRequest().path, "/v1/app/devices/" + segment + "/control");
    }

    // Encoding cannot rescue these two ids: a dot is an unreserved character, so "%2E" means the
    // same as "." in a URL and may be resolved as a dot segment. Longer names with dots are fine,
    // as the rows above show.
    void dotHubIdIsRefusedBeforeAnyRequest_data()
    {
        QTest::addColumn<QString>("deviceId");
        QTest::newRow("dot") << ".";
        QTest::newRow("two dots") << "..";
    }
    void dotHubIdIsRefusedBeforeAnyRequest()
    {
        // Sent, "/v1/app/devices/../summary" would reach "/v1/app/summary".
        QFETCH(QString, deviceId);
        RecordingServer server;
        DeviceRepository repository(clientFor(server.baseUrl()));

        const auto summaryError = errorOf<ApiError>(repository.fetchSummary(deviceId));
        const auto controlError = errorOf<ApiError>(repository.setControl(deviceId, QJsonObject{{"mode", "auto"}}));

        for (const auto &error : {summaryError, controlError}) {
            QVERIFY(error);
            // No reply was ever received, so there is no status to report.
            QVERIFY(!error->statusCode());
            QVERIFY2(error->toString().contains(QStringLiteral("\"") + deviceId + QStringLiteral("\" segment")),
                     qPrintable(error->toString()));
        }
        // Runs the event loop for a moment so that a request sent by mistake could arrive; without
        // the wait, the list might be empty merely because nothing had been delivered yet.
        QTest::qWait(50);
        QVERIFY(server.requests().isEmpty());
    }

    void noTokenNoAuthorization()
    {
        RecordingServer server;
        // Built directly because clientFor always supplies an app key. Empty credentials must
        // leave their headers out altogether, not send them blank.
        DeviceRepository repository(std::make_shared<ApiClient>(QString(), server.baseUrl(), QString()));

        awaitTask(repository.fetchSummary(QStringLiteral("hub-1")));

        QVERIFY(!server.lastRequest().hasHeader("authorization"));
        QVERIFY(!server.lastRequest().hasHeader("x-app-key"));
        QCOMPARE(server.lastRequest().header("x-client-class"), QByteArray("app"));
    }

    void failuresPassThroughAsApiError_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("401") << 401;
        QTest::newRow("403") << 403;
        QTest::newRow("500") << 500;
    }
    void failuresPassThroughAsApiError()
    {
        QFETCH(int, status);
        RecordingServer server;
        // This one scripted reply has to serve all three calls below.
        server.respondWith(ScriptedResponse::json(status, QJsonObject{{"detail", "session_not_found"}}));
        DeviceRepository repository(clientFor(server.baseUrl()));

        const auto error = errorOf<ApiError>(repository.fetchSummary(QStringLiteral("hub-1")));

        QVERIFY(error);
        // Authorization failures get the same kind as a server error; callers tell them apart by
        // the status code.
        QCOMPARE(error->kind(), ApiError::Kind::BadResponse);
        QCOMPARE(error->statusCode(), std::optional<int>(status));
        QVERIFY(error->toString().contains(QString::number(status)));
        QVERIFY(errorOf<ApiError>(repository.setControl(QStringLiteral("hub-1"), QJsonObject())));
        QVERIFY(errorOf<ApiError>(repository.fetchRwaSummary(QStringLiteral("hub-1"))));
    }

    void unreachableServerIsConnectionError()
    {
        // No server is started: the port is one nobody listens on, so the connection itself fails.
        DeviceRepository repository(clientFor(QStringLiteral("http://127.0.0.1:%1").arg(unusedLoopbackPort())));

        const auto error = errorOf<ApiError>(repository.fetchSummary(QStringLiteral("hub-1")));

        QVERIFY(error);
        QCOMPARE(error->kind(), ApiError::Kind::ConnectionError);
        QVERIFY(error->toString().contains(QStringLiteral("connection error")));
        // The client was given this token, and the error text must not repeat it.
        QVERIFY(!error->toString().contains(QStringLiteral("tok-1")));
    }

    void bodyOfTheWrongKindIsDecodingError_data()
    {
        QTest::addColumn<QJsonValue>("body");
        // Selects the repository method in the switch below: 0 summary, 1 RWA summary, 2 source
        // discovery, 3 onboarding profile. A new row needs a number that has a case there.
        QTest::addColumn<int>("call");
        QTest::newRow("summary list") << QJsonValue(QJsonArray{}) << 0;
        QTest::newRow("summary kpis list") << QJsonValue(QJsonObject{{"kpis", QJsonArray{}}}) << 0;
        QTest::newRow("rwa text") << QJsonValue("x") << 1;
        QTest::newRow("rwa oracle_device list") << QJsonValue(QJsonObject{{"oracle_device", QJsonArray{}}}) << 1;
        QTest::newRow("discovery list") << QJsonValue(QJsonArray{}) << 2;
        // A null body is an error, although a null wallet inside an object is accepted as no
        // wallet.
        QTest::newRow("onboarding null") << QJsonValue(QJsonValue::Null) << 3;
    }
    void bodyOfTheWrongKindIsDecodingError()
    {
        QFETCH(QJsonValue, body);
        QFETCH(int, call);
        RecordingServer server;
        server.respondWith(ScriptedResponse::json(200, body));
        DeviceRepository repository(clientFor(server.baseUrl()));
        const QString hub = QStringLiteral("hub-1");

        // Stays empty if the call succeeds or no case matches, so the final check fails in both
        // situations.
        std::optional<DecodingError> error;
        switch (call) {
        case 0: error = errorOf<DecodingError>(repository.fetchSummary(hub)); break;
        case 1: error = errorOf<DecodingError>(repository.fetchRwaSummary(hub)); break;
        case 2: error = errorOf<DecodingError>(repository.fetchSourceDiscovery(hub)); break;
        case 3: error = errorOf<DecodingError>(repository.upsertOnboardingProfile(hub, {}, {})); break;
        }
        QVERIFY(error);
    }

    void requestOutlivesItsRepository()
    {
        RecordingServer server;
        server.respondWith(ScriptedResponse::json(200, QJsonObject{{"device_status", "active"}}));
        auto repository = std::make_unique<DeviceRepository>(clientFor(server.baseUrl()));
        // The repository owns the only outside reference to its client. Once it is reset, the
        // pending task must itself keep alive whatever it still needs, and must not reach back
        // through the destroyed repository.
        QCoro::Task<DeviceSummary> pending = repository->fetchSummary(QStringLiteral("hub-1"));
        repository.reset();

        QCOMPARE(awaitTask(std::move(pending)).deviceStatus, QStringLiteral("active"));
    }
};

// Supplies a main with a QCoreApplication, whose event loop the network calls need, without
// requiring a display. The .moc include follows because the Q_OBJECT class is defined in this
// source file.
QTEST_GUILESS_MAIN(TestDeviceRepository)
#include "tst_device_repository.moc"
