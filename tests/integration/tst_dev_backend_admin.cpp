// The local backend's switches as a tool: per-path faults as the console
// meets them (ApiClient and the repositories against the backend on
// 127.0.0.1), refused values, the reset, and every switch's example working
// by flag at start and through the admin endpoint, and documented.

#include <QtTest>

#include "backend_switches.h"
#include "dev_backend_command_line.h"
#include "dev_backend_location.h"
#include "repositories/auth_repository.h"
#include "support/dev_backend_fixture.h"

#include <QJsonArray>
#include <QTemporaryDir>

namespace {

const QString kDemo = QStringLiteral("demo@kelvora.example");
const QString kNew = QStringLiteral("new@kelvora.example");
const QString kHome = QStringLiteral("KV-HUB-0001");
const QString kCabin = QStringLiteral("KV-HUB-0002");
const QString kWorkshop = QStringLiteral("KV HUB/3");
const QString kFresh = QStringLiteral("KV-HUB-0004");
// The receive limit pathFaults() gives its clients. The rows lean on it: 1500 and 800 lie above it
// and must time out, 200 and 40 lie below it and must pass. Changing it means checking those rows
// again.
constexpr int kShortReceiveMs = 600;

} // namespace

class TestDevBackendAdmin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // QtTest runs init() and cleanup() around each data row, not once per test function, so every
    // row has the backend started before it and stopped after it.
    void init() { QVERIFY(m_fx.start()); }
    void cleanup() { m_fx.stop(); }

    void pathFaults_data();
    void pathFaults();
    void refusedSwitchesChangeNothing_data();
    void refusedSwitchesChangeNothing();
    void resetPutsTheDemoBack();
    void exampleOfEachSwitchWorksAtStartAndWhileRunning_data();
    void exampleOfEachSwitchWorksAtStartAndWhileRunning();
    void everySwitchIsDocumented_data();
    void everySwitchIsDocumented();

private:
    DeviceRepository devices(const QString &email = kDemo, int receiveTimeoutMs = ApiClient::kDefaultReceiveTimeoutMs)
    {
        return m_fx.devices(email, receiveTimeoutMs);
    }
    // For calls that must succeed: a failed fetch throws out of awaitTask(). Where the failure
    // itself is under test, outcomeOf() or errorOf() is used instead.
    DeviceSummary summary(const QString &hub) { return awaitTask(devices().fetchSummary(hub)); }

    DevBackendFixture m_fx;
    QTemporaryDir m_files;
};

void TestDevBackendAdmin::initTestCase()
{
    QVERIFY(m_files.isValid());
    // The documented examples name files under the source tree.
    QVERIFY(QDir::setCurrent(QStringLiteral(KELVORA_SOURCE_DIR)));
    // The file is flushed and closed when f goes out of scope, so its bytes are on disk before a
    // row names it.
    auto write = [this](const char *name, const QByteArray &bytes) {
        QFile f(m_files.filePath(QLatin1String(name)));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    // The status "scripted" differs from the "active" the demo hub reports, so pathFaults() can
    // tell this body from the backend's own answer.
    write("summary.json", R"({"device_id":"KV-HUB-0001","device_status":"scripted","kpis":{"events_24h":9}})");
    write("array.json", "[1, 2, 3]");
    write("gateway.html", "<html><body><h1>502 Bad Gateway</h1></body></html>");
    write("words.txt", "upstream said no");
}

// --- faults per path ----------------------------------------------------------

void TestDevBackendAdmin::pathFaults_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");     // %1: the folder of the test's files
    QTest::addColumn<QString>("call");      // summary, rwa or logout
    QTest::addColumn<QString>("outcome");
    // Read from another hub (kCabin) under the same fault. It shows how far a rule reaches: a rule
    // on the summary path leaves it "ok", while one on the rwa-summary path hits it too, since *
    // covers both hubs.
    QTest::addColumn<QString>("rwaOutcome"); // the oracle summary meanwhile
    const QString summary = QStringLiteral("/v1/app/devices/*/summary");
    const QString rwa = QStringLiteral("/v1/app/devices/*/rwa-summary");
    QTest::newRow("delay past the limit") << "delay" << summary + "=1500" << "summary"
                                          << "ApiError receive timeout" << "ok";
    QTest::newRow("delay within the limit") << "delay" << summary + "=200" << "summary" << "ok" << "ok";
    QTest::newRow("status") << "fail" << summary + "=503" << "summary" << "ApiError bad response 503" << "ok";
    QTest::newRow("scripted JSON body") << "body" << summary + "=%1/summary.json" << "summary" << "ok" << "ok";
    QTest::newRow("scripted JSON that is no object") << "body" << summary + "=%1/array.json" << "summary"
                                                     << "DecodingError" << "ok";
    // A body value may carry a status before the file, as in 502:FILE. With the status the page
    // arrives as an ApiError; the next row sends text without one, and the client fails on
    // decoding instead.
    QTest::newRow("scripted page with a status") << "body" << rwa + "=502:%1/gateway.html" << "rwa"
                                                 << "ApiError bad response 502" << "ApiError bad response 502";
    QTest::newRow("scripted text at 200") << "body" << rwa + "=%1/words.txt" << "rwa" << "DecodingError"
                                          << "DecodingError";
    QTest::newRow("trickle slower than the limit") << "trickle" << rwa + "=800" << "rwa"
                                                   << "ApiError receive timeout" << "ApiError receive timeout";
    QTest::newRow("trickle within the limit") << "trickle" << "/v1/app/auth/logout=40" << "logout" << "ok" << "ok";
    // The size works both ways: 300000 still leaves a summary that decodes, while 100 in the next
    // row cuts the JSON off and gives a DecodingError.
    QTest::newRow("large body") << "body-size" << summary + "=300000" << "summary" << "ok" << "ok";
    QTest::newRow("body cut short") << "body-size" << summary + "=100" << "summary" << "DecodingError" << "ok";
    QTest::newRow("malformed") << "malformed" << summary << "summary" << "DecodingError" << "ok";
    // A dropped connection and a stalled one must stay distinct to the client: the first is a
    // connection error, the second ends only when the receive limit runs out.
    QTest::newRow("drop") << "drop" << summary << "summary" << "ApiError connection error" << "ok";
    QTest::newRow("stall") << "stall" << summary << "summary" << "ApiError receive timeout" << "ok";
    // This switch takes a bare number and no path, so both calls meet the delay and both time out.
    QTest::newRow("latency for all") << "latency-ms" << "1500" << "summary" << "ApiError receive timeout"
                                     << "ApiError receive timeout";
}

// Sets one fault, makes the call the row names, then reads the other hub's oracle summary while
// the fault still stands. The further checks look inside answers whose outcome alone would not
// prove that the fault was applied.
void TestDevBackendAdmin::pathFaults()
{
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(QString, call);
    QFETCH(QString, outcome);
    QFETCH(QString, rwaOutcome);
    const DeviceRepository repo = devices(kDemo, kShortReceiveMs);
    // Only body rows hold the marker. QString::arg() warns when there is none to replace, so the
    // other values are left alone.
    if (value.contains(QLatin1String("%1")))
        value = value.arg(m_files.path());
    QCOMPARE(m_fx.setSwitches({{name, value}}), "ok");

    if (call == QLatin1String("summary"))
        QCOMPARE(outcomeOf(repo.fetchSummary(kHome)), outcome);
    else if (call == QLatin1String("rwa"))
        QCOMPARE(outcomeOf(repo.fetchRwaSummary(kHome)), outcome);
    else
        QCOMPARE(outcomeOf(AuthRepository(m_fx.client({}, kShortReceiveMs)).logout(m_fx.signIn(kNew))), outcome);
    QCOMPARE(outcomeOf(repo.fetchRwaSummary(kCabin)), rwaOutcome);

    if (name == QLatin1String("body") && outcome == QLatin1String("ok"))
        QCOMPARE(awaitTask(repo.fetchSummary(kHome)).deviceStatus, "scripted");
    // Picks out the gateway page row. Its HTML has to reach the caller as text inside the error,
    // not be lost because it is no JSON.
    if (name == QLatin1String("body") && rwaOutcome.contains(QLatin1String("502"))) {
        const auto error = errorOf<ApiError>(repo.fetchRwaSummary(kHome));
        QVERIFY(error && error->responseBody().isText());
        QVERIFY(error->responseBody().text().contains(QLatin1String("Bad Gateway")));
    }
    // The repository hides headers, so the raw client asks again. The exact length shows the size
    // was honoured, and the device_id shows the summary is still whole inside it.
    if (name == QLatin1String("body-size") && outcome == QLatin1String("ok")) {
        const ApiResponse r =
            awaitTask(m_fx.client(m_fx.signIn(kDemo))->get(DeviceRepository::devicePath(kHome, "summary")));
        QCOMPARE(r.header("Content-Length"), QByteArray("300000"));
        QCOMPARE(r.body.json().toObject().value("device_id").toString(), kHome);
    }
    // Clearing the faults brings the answers back.
    QCOMPARE(m_fx.adminDelete(DevBackend::adminFaultsPath()), 200);
    QCOMPARE(outcomeOf(repo.fetchSummary(kHome)), "ok");
}

// --- the admin endpoint and the flags -----------------------------------------

void TestDevBackendAdmin::refusedSwitchesChangeNothing_data()
{
    QTest::addColumn<QJsonObject>("switches");
    QTest::addColumn<QString>("detail"); // inside the refusal's "detail"
    QTest::newRow("unknown switch") << QJsonObject{{"warp-speed", "KV-HUB-0001=on"}} << "unknown switch";
    QTest::newRow("unknown hub") << QJsonObject{{"hub-status", "KV-HUB-0009=offline"}} << "KV-HUB-0009";
    QTest::newRow("no hub") << QJsonObject{{"hub-status", "offline"}} << "HUB=VALUE";
    // An encoded hub name is turned down as malformed, with the HUB=VALUE hint, not as a hub that
    // does not exist like KV-HUB-0009 above.
    QTest::newRow("hub of another shape") << QJsonObject{{"hub-status", "KV%20HUB%2F3=offline"}} << "HUB=VALUE";
    QTest::newRow("value it does not take") << QJsonObject{{"consent", "KV-HUB-0001=maybe"}} << "maybe";
    QTest::newRow("scan without seconds") << QJsonObject{{"discovery", "KV-HUB-0001=scanning"}} << "scanning";
    QTest::newRow("value not a text") << QJsonObject{{"balance", 12}} << "balance";
    // The file is looked for when the switch is set, so a wrong path is refused at once and not at
    // the first matching request.
    QTest::newRow("missing file") << QJsonObject{{"body", "/v1/*=/no/such/file.json"}} << "/no/such/file.json";
    // Keys are taken in name order: the good one comes first.
    QTest::newRow("one bad after a good one")
        << QJsonObject{{"fail", "/v1/app/devices/*/summary=503"}, {"hub-status", "KV-HUB-0001=idle"},
                       {"last-seen", "KV-HUB-0001=yesterday"}}
        << "yesterday";
}

// Compares the whole switch state before and after a refusal, so a request is taken entirely or
// not at all. In the last row "fail" and "hub-status" are valid and sort before "last-seen", yet
// neither may remain once "yesterday" is refused.
void TestDevBackendAdmin::refusedSwitchesChangeNothing()
{
    QFETCH(QJsonObject, switches);
    QFETCH(QString, detail);
    const QJsonObject stateBefore = m_fx.switchState();
    const ApiClient admin(QString(), m_fx.backend().baseUrl().toString());
    const auto error
        = errorOf<ApiError>(admin.post(DevBackend::adminSwitchesPath(), switches,
                                       {.headers = {{"x-admin-token", DevBackendFixture::kAdminToken.toUtf8()}}}));
    QVERIFY(error);
    QCOMPARE(error->statusCode(), std::optional<int>(422));
    const QString said = error->responseBody().json().toObject().value("detail").toString();
    QVERIFY2(said.contains(detail), qPrintable(said));
    QCOMPARE(m_fx.switchState(), stateBefore);
    QCOMPARE(summary(kHome).deviceStatus, "active");
    // Would fail if the 503 rule of the mixed row had stayed in force.
    QCOMPARE(outcomeOf(devices().fetchSummary(kHome)), "ok");
    // Without the admin token nothing is taken.
    const auto refused = errorOf<ApiError>(admin.post(DevBackend::adminSwitchesPath(),
                                                      QJsonObject{{"hub-status", kHome + "=offline"}}));
    QVERIFY(refused);
    QCOMPARE(refused->statusCode(), std::optional<int>(401));
    QCOMPARE(summary(kHome).deviceStatus, "active");
}

// Changes the backend in both ways, by switches and by a consent given through the app's own API.
// Deleting the switches path must undo the two together; deleting the faults path, as pathFaults()
// does, is the narrower call.
void TestDevBackendAdmin::resetPutsTheDemoBack()
{
    QCOMPARE(m_fx.setSwitches({{"hub-status", kHome + "=offline"}, {"fail", "/v1/app/devices/*/rwa-summary=500"}}),
             "ok");
    awaitTask(devices().setConsent(kCabin, true, "user_opt_in"));
    QCOMPARE(m_fx.adminDelete(DevBackend::adminSwitchesPath()), 200);
    QCOMPARE(summary(kHome).deviceStatus, "active");
    // Compared with an explicit false, because a missing "allowed" would be an undefined value and
    // must not pass for a refusal.
    QCOMPARE(summary(kCabin).consent.value("allowed"), QJsonValue(false));
    QCOMPARE(outcomeOf(devices().fetchRwaSummary(kHome)), "ok");
}

// One row per defined switch, so a switch added to the table is tested here, and in
// everySwitchIsDocumented(), without further work.
void TestDevBackendAdmin::exampleOfEachSwitchWorksAtStartAndWhileRunning_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("example");
    for (const backend_switches::Definition &definition : backend_switches::all())
        QTest::newRow(qPrintable(definition.name)) << definition.name << definition.example;
}

void TestDevBackendAdmin::exampleOfEachSwitchWorksAtStartAndWhileRunning()
{
    QFETCH(QString, name);
    QFETCH(QString, example);
    const bool perHub = backend_switches::find(name)->target == backend_switches::Target::Hub;
    const qsizetype eq = example.indexOf(QLatin1Char('='));
    // Tells whether a state holds the example. For a hub switch, KV-HUB-0001=offline splits at
    // index 11 and "offline" is looked up under KV-HUB-0001/hub-status. Latency is compared as a
    // number. Any other fault must be the single rule present, so the state has to start without
    // rules.
    auto shows = [&](const QJsonObject &state) {
        if (perHub)
            return jsonAt(state.value("hubs").toObject(), example.left(eq) + "/" + name).toString()
                == example.mid(eq + 1);
        const QJsonObject faults = state.value("faults").toObject();
        return name == QLatin1String("latency-ms")
                   ? faults.value("latency_ms").toInt() == example.toInt()
                   : faults.value("rules").toArray().size() == 1;
    };
    // The example must not hold beforehand, or the later checks would prove nothing. An example
    // that merely repeats the demo's own value fails here.
    QVERIFY(!shows(m_fx.switchState()));

    // At start, by flag.
    QString error;
    const auto parsed
        = DevBackendCommandLine::parse({"kelvora-dev-backend", "--app-key", DevBackendFixture::kAppKey, "--admin-token",
                                        DevBackendFixture::kAdminToken, "--" + name, example},
                                       &error);
    QVERIFY2(parsed, qPrintable(error));
    DevBackend::Options started = parsed->options;
    started.passwordIterations = 1000;
    // The clock reads the fixture's time on each call, so this second backend follows the same
    // time as the fixture's.
    started.clock = [this] { return m_fx.now; };
    DevBackend atStart(started);
    // Port 0 lets the system pick a free one, as the fixture's backend is running at the same
    // time.
    QVERIFY(atStart.listen(0) != 0);
    QVERIFY(shows(m_fx.switchState(&atStart)));

    // While running, through the admin endpoint.
    QCOMPARE(m_fx.setSwitches({{name, example}}), "ok");
    // Asks the fixture's backend, which was started without the flag, so only the admin call can
    // have set the value.
    QVERIFY(shows(m_fx.switchState()));
}

void TestDevBackendAdmin::everySwitchIsDocumented_data()
{
    exampleOfEachSwitchWorksAtStartAndWhileRunning_data();
}

void TestDevBackendAdmin::everySwitchIsDocumented()
{
    QFETCH(QString, name);
    QFETCH(QString, example);
    const QString help = DevBackendCommandLine::helpText();
    // The two-argument arg() fills both markers in one pass, so a percent sign inside an example
    // is not taken for a marker.
    QVERIFY2(help.contains(QStringLiteral("Example: --%1 %2").arg(name, example)), qPrintable(name));
    QFile readme(QStringLiteral(KELVORA_SOURCE_DIR "/README.md"));
    QVERIFY(readme.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(readme.readAll());
    // The trailing space keeps a longer name from standing in for a shorter one: "--body-size"
    // does not count as documentation of "--body".
    QVERIFY2(text.contains(QStringLiteral("--%1 ").arg(name)), qPrintable(name));
    QVERIFY2(text.contains(example), qPrintable(example));
}

QTEST_MAIN(TestDevBackendAdmin)
#include "tst_dev_backend_admin.moc"
