// The local backend as the console meets it: through ApiClient,
// AuthRepository and DeviceRepository, against the backend running
// in-process on 127.0.0.1 with its clock in the test's hand.

#include <QtTest>

#include "core/network/api_client.h"
#include "core/network/api_error.h"
#include "core/network/api_exception.h"
#include "dev_backend.h"
#include "models/decoding_error.h"
#include "repositories/auth_repository.h"
#include "repositories/device_repository.h"
#include "support/task_helpers.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QRegularExpression>

#include <memory>

namespace {

// The backend is started with this key and auth() and devices() send it, so both sides must use
// the same constant. The signInCodes rows show what a missing or different key gives.
const QString kAppKey = QStringLiteral("a1bffb08c0beebc8e35418727932fc267e3d62d26239496ddbe7a2b8670d8ac0");
const QString &kDemo = demo::kEmail;
const QString &kEmpty = demo::kEmptyEmail;
const QString &kPassword = demo::kPassword;
const QString &kHome = demo::kHomeHub;
const QString &kCabin = demo::kCabinHub;
// Used twice: as the backend's token lifetime and as the step by which the expiry test moves the
// clock, so the test follows any change here.
constexpr auto kResetLifetime = std::chrono::minutes(15);
// The delay between two oracle setup steps. The onboarding test moves the clock by the same
// constant, so one move makes exactly one step due.
constexpr auto kOracleStep = std::chrono::seconds(20);
// A receive limit short enough for the stalled and slowed answers to run into it without long
// waits. The latency row uses twice this value, 1200 ms, to be clearly past it.
constexpr int kShortReceiveMs = 600;

// What a call ended with, in a form a table can name: "ok", the ApiError
// kind words (and status), the ApiException message, or "DecodingError".
template <typename T>
QString outcomeOf(QCoro::Task<T> task)
{
    // The task is awaited inside the try, so what the call throws surfaces here and becomes text.
    // Exceptions of other types are not caught and leave the function.
    try {
        awaitTask(std::move(task), 15000);
        return QStringLiteral("ok");
    } catch (const ApiError &e) {
        // With a status the text gets three parts: a 404 reads "ApiError bad response 404".
        // Without one it ends after the kind words, as in "ApiError receive timeout".
        QString text = QStringLiteral("ApiError ") + ApiError::kindWords(e.kind());
        if (e.statusCode())
            text += QLatin1Char(' ') + QString::number(*e.statusCode());
        return text;
    } catch (const ApiException &e) {
        // The message is kept whole, because the auth tests tell one refusal from another by it,
        // for example invalid_credentials from session_not_found.
        return QStringLiteral("ApiException ") + e.message();
    } catch (const DecodingError &) {
        return QStringLiteral("DecodingError");
    }
}

// Follows a path such as "plan/intent" one key at a time. A missing key, or a value on the way
// that is no object, gives an Undefined value instead of an error, so a type check on the result
// also covers each level above it.
QJsonValue at(const QJsonObject &root, const QString &path)
{
    QJsonValue v = root;
    // toObject() turns anything but an object into an empty one, and looking up a key in that
    // gives Undefined, so the walk needs no checks of its own.
    for (const QString &key : path.split(QLatin1Char('/')))
        v = v.toObject().value(key);
    return v;
}

} // namespace

// Qt Test runs the private slots, calling init() and cleanup() around each test function and
// around each row of a data-driven one. A changed password, a revoked session or a moved clock
// therefore ends with the backend it was made in. The helpers build new clients against the
// running backend, so they work only between init() and cleanup().
class TestDevBackendClient : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // Qt Test pairs a slot with the one of the same name plus _data by name alone, so renaming one
    // without the other separates the rows from their test.
    void signInCodes_data();
    void signInCodes();
    void signInMeAndLogoutRevokes();
    void emptyAccountHasNoHubs();

    void summaryAsTheConsoleReadsIt();
    void summaryHonoursN_data();
    void summaryHonoursN();
    void oracleSummaries();
    void controlCommandShowsInNextSummary();
    void consentRoundTrip();
    void onboardingMovesOracleThroughSetup();

    void passwordReset();
    void resetRefusesBadInput_data();
    void resetRefusesBadInput();
    void expiredResetTokenIsRefused();

    void faultSwitches_data();
    void faultSwitches();
    void latencyWithinTheLimitOnlySlows();

private:
    // An empty token makes a client without a session, which is what the auth calls use. The
    // receive limit can be set apart so that timeouts can be reached quickly.
    std::shared_ptr<ApiClient> client(const QString &appKey, const QString &token = {},
                                      int receiveTimeoutMs = ApiClient::kDefaultReceiveTimeoutMs) const;
    AuthRepository auth(const QString &appKey = kAppKey) const;
    DeviceRepository devices(const QString &token, int receiveTimeoutMs = ApiClient::kDefaultReceiveTimeoutMs) const;
    QString signIn(const QString &email = kDemo, const QString &password = kPassword) const;
    QString resetTokenFrom(const QString &link) const;

    // Created in init() and dropped in cleanup(), so the port and the accounts' state belong to
    // one run of one test.
    std::unique_ptr<DevBackend> m_backend;
    // The backend's present time. It moves only when a test assigns it, so times and counts read
    // twice without a move in between can be compared exactly.
    QDateTime m_now;
    // The links the backend announced since init(), oldest first. The tests rely on this order to
    // tell an older link from a newer one.
    QStringList m_resetLinks;
};

void TestDevBackendClient::init()
{
    // Half past twelve is fixed in local time and then converted, so the local time of day is the
    // same in whatever zone the test runs, while the backend gets UTC.
    m_now = QDateTime(QDate(2025, 6, 21), QTime(12, 30), Qt::LocalTime).toUTC();
    DevBackend::Options options;
    options.appKey = kAppKey;
    options.passwordIterations = 1000;
    options.resetTokenLifetime = kResetLifetime;
    options.oracleStepDelay = kOracleStep;
    // The lambda reads m_now at each call rather than keeping a copy, so assigning m_now moves the
    // running backend's time. It holds this, so the backend must not outlive the test object.
    options.clock = [this] { return m_now; };
    m_backend = std::make_unique<DevBackend>(options);
    // Port 0 lets the system choose a free port, so parallel runs do not collide, and a result of
    // 0 counts as failure. It has to come before any client is made, since they take their address
    // from baseUrl(). A failure here keeps the test function from running.
    QVERIFY(m_backend->listen(0) != 0);
    // The test object is the same for all tests and rows, so links of an earlier one would
    // otherwise upset the size checks.
    m_resetLinks.clear();
    // The sender is the new backend, so the connection ends with it in cleanup() and later runs do
    // not record a link twice.
    connect(m_backend.get(), &DevBackend::resetLinkIssued, this,
            [this](const QString &, const QString &link, const QDateTime &) { m_resetLinks.append(link); });
}

void TestDevBackendClient::cleanup()
{
    // Dropping the backend here, while m_now and m_resetLinks still exist, keeps its clock and its
    // signal from reaching members that are gone.
    m_backend.reset();
}

std::shared_ptr<ApiClient> TestDevBackendClient::client(const QString &appKey, const QString &token,
                                                        int receiveTimeoutMs) const
{
    // Each call makes a separate client with the token it was given, so two sessions can be used
    // side by side in one test. The connect limit stays at its default; only the receive limit
    // varies.
    return std::make_shared<ApiClient>(appKey, m_backend->baseUrl().toString(), token,
                                       ApiClient::kDefaultConnectTimeoutMs, receiveTimeoutMs);
}

AuthRepository TestDevBackendClient::auth(const QString &appKey) const
{
    // No token goes into the client: me() and logout() get theirs as an argument, so one
    // repository can ask about different sessions.
    return AuthRepository(client(appKey));
}

DeviceRepository TestDevBackendClient::devices(const QString &token, int receiveTimeoutMs) const
{
    return DeviceRepository(client(kAppKey, token, receiveTimeoutMs));
}

QString TestDevBackendClient::signIn(const QString &email, const QString &password) const
{
    // A refused login throws out of this helper. Tests that expect a refusal therefore call
    // login() through outcomeOf() instead.
    return awaitTask(auth().login(email, password)).token;
}

QString TestDevBackendClient::resetTokenFrom(const QString &link) const
{
    const QUrl url(link);
    // The path is checked too, so a link to another page gives an empty string just as one without
    // a token does. For a link ending in /reset-password?token=abc the result is "abc".
    return url.path() == QLatin1String("/reset-password") ? QUrlQuery(url).queryItemValue("token") : QString();
}

// --- accounts -------------------------------------------------------------

void TestDevBackendClient::signInCodes_data()
{
    QTest::addColumn<QString>("appKey");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("outcome");
    QTest::newRow("demo account") << kAppKey << kDemo << kPassword << "ok";
    QTest::newRow("wrong password") << kAppKey << kDemo << "kelvora-demo2" << "ApiException invalid_credentials";
    QTest::newRow("unknown account") << kAppKey << "someone@kelvora.example" << kPassword
                                     << "ApiException invalid_credentials";
    QTest::newRow("build without a key") << QString() << kDemo << kPassword << "ApiException mobile_app_key_missing";
    // The copy is needed because replace() changes the string in place. The result has the same
    // length and is still hexadecimal, so it differs from the right key in value and not in form.
    QTest::newRow("another build's key") << QString(kAppKey).replace('a', 'b') << kDemo << kPassword
                                         << "ApiException app_key_invalid";
}

void TestDevBackendClient::signInCodes()
{
    QFETCH(QString, appKey);
    QFETCH(QString, email);
    QFETCH(QString, password);
    QFETCH(QString, outcome);
    QCOMPARE(outcomeOf(auth(appKey).login(email, password)), outcome);
}

// Follows one session from login to logout while a second one of the same account stays open, to
// show that logout ends the session it was given and not the account's others.
void TestDevBackendClient::signInMeAndLogoutRevokes()
{
    const AuthResult result = awaitTask(auth().login(kDemo, kPassword));
    QVERIFY(!result.token.isEmpty());
    QCOMPARE(result.user.email, kDemo);
    QCOMPARE(result.user.defaultDeviceId, std::optional<QString>(kHome));
    // The order of the hubs is part of the check. The third id has a blank and a slash in it, so
    // it also has to survive JSON and the model unchanged.
    QCOMPARE(result.user.devices, (QStringList{kHome, kCabin, QStringLiteral("KV HUB/3")}));

    // The whole user is compared, so a session restored through me() starts from the same data as
    // a fresh login.
    QCOMPARE(awaitTask(auth().me(result.token)), result.user);
    // Opened before the logout on purpose: a session made afterwards could not show that logout
    // spares the others.
    const QString other = signIn();

    awaitTask(auth().logout(result.token));
    QCOMPARE(outcomeOf(auth().me(result.token)), "ApiException session_not_found");
    // The home screen finds "401" in the device API's error text.
    try {
        // outcomeOf() would drop the exception, and here its toString() text is needed, so the
        // call is caught by hand. If nothing is thrown, QFAIL ends the test.
        awaitTask(devices(result.token).fetchSummary(kHome));
        QFAIL("a revoked token still reads the hub");
    } catch (const ApiError &e) {
        QCOMPARE(e.kind(), ApiError::Kind::BadResponse);
        QVERIFY(e.toString().contains(QLatin1String("401")));
    }
    // Other sessions of the account go on.
    QCOMPARE(awaitTask(auth().me(other)).email, kDemo);
    // An empty token has its own code, distinct from session_not_found for a token that was once
    // valid.
    QCOMPARE(outcomeOf(auth().me(QString())), "ApiException missing_bearer_token");
}

void TestDevBackendClient::emptyAccountHasNoHubs()
{
    const AuthResult result = awaitTask(auth().login(kEmpty, kPassword));
    QCOMPARE(result.user.email, kEmpty);
    QCOMPARE(result.user.defaultDeviceId, std::nullopt);
    QVERIFY(result.user.devices.isEmpty());
    // The hub exists, but under the demo account. The answer is 404, the same as for a hub that is
    // not there, rather than a refusal that would confirm the id.
    QCOMPARE(outcomeOf(devices(result.token).fetchSummary(kHome)), "ApiError bad response 404");
}

// --- hubs -----------------------------------------------------------------

void TestDevBackendClient::summaryAsTheConsoleReadsIt()
{
    const DeviceSummary s = awaitTask(devices(signIn()).fetchSummary(kHome));
    QCOMPARE(s.deviceStatus, "active");
    // The timestamp is optional, so its presence is tested first; && stops before the dereference
    // when it is missing.
    QVERIFY(s.lastSeenTs && QDateTime::fromString(*s.lastSeenTs, Qt::ISODate).isValid());
    QVERIFY(s.kpis.value("events_24h").isDouble());
    QVERIFY(s.consent.value("allowed").isBool());
    // This has to stay ahead of the lines below: QVERIFY returns on failure, and they dereference
    // all three optionals without asking again.
    QVERIFY(s.latest && s.profile && s.control);
    const QJsonObject payload = s.latest->value("payload").toObject();
    // The name of the value is given as the message, since a failure inside a loop would otherwise
    // not show which one it was.
    for (const char *number : {"power_w", "pv_w", "import_w", "export_w", "battery_soc", "kvt_balance"})
        QVERIFY2(payload.value(QLatin1String(number)).isDouble(), number);
    for (const char *text : {"ai_action", "ai_action_effective"})
        QVERIFY2(payload.value(QLatin1String(text)).isString(), text);
    QVERIFY(s.ai.value("ai_allowed").isBool());
    QVERIFY(s.ai.value("ai_advice").isObject());
    QVERIFY(s.ai.value("fallback_order").isArray());
    QVERIFY(!s.ai.value("endpoint").toString().isEmpty());
    QVERIFY(!s.ai.value("region").toString().isEmpty());
    QCOMPARE(s.profile->value("connector_config").toObject().value("source_connector_type").toString(), "fronius");
    QVERIFY(!s.control->value("updated_at").toString().isEmpty());
    // The plan details, split between the control map and the telemetry.
    const QJsonObject plan = s.control->value("plan").toObject();
    for (const char *key : {"window_start_ts", "end_at", "planned_kwh", "gain_kvt"})
        QVERIFY2(plan.contains(QLatin1String(key)), key);
    // at() gives Undefined when market or tariff is missing, and that is no double, so this one
    // check covers the whole path.
    QVERIFY(at(payload, "market/tariff/grid_price_per_kwh").isDouble());
    QVERIFY(at(payload, "settlement/estimate/estimated_charge_kvt").isDouble());
    // The repository asks for 120 points.
    const QJsonObject exportTrace = s.traces.value("export_w").toObject();
    // Times and values are parallel lists, so both lengths are checked; a chart pairs them by
    // index.
    QCOMPARE(exportTrace.value("ts").toArray().size(), DeviceRepository::kSummaryPoints);
    QCOMPARE(exportTrace.value("values").toArray().size(), DeviceRepository::kSummaryPoints);
}

void TestDevBackendClient::summaryHonoursN_data()
{
    // The number is kept as text because it goes into the query string as it stands, next to the
    // int it is compared with.
    QTest::addColumn<QString>("n");
    QTest::addColumn<int>("points");
    QTest::newRow("1") << "1" << 1;
    QTest::newRow("7") << "7" << 7;
    QTest::newRow("288") << "288" << 288;
}

void TestDevBackendClient::summaryHonoursN()
{
    QFETCH(QString, n);
    QFETCH(int, points);
    // The repository always asks for its own number of points, so this test goes to the client
    // directly to choose n, then decodes the answer with the same model.
    const std::shared_ptr<ApiClient> c = client(kAppKey, signIn());
    const ApiResponse response =
        awaitTask(c->get(DeviceRepository::devicePath(kHome, "summary"), {.query = {{"n", n}}}));
    const DeviceSummary s = DeviceSummary::fromJson(response.body.json().toObject());
    // Each series is checked, not just one, so the limit has to hold for every trace in the
    // answer.
    for (const QString &series : s.traces.keys()) {
        QCOMPARE(at(s.traces, series + "/ts").toArray().size(), points);
        QCOMPARE(at(s.traces, series + "/values").toArray().size(), points);
    }
}

// Sets a finished hub against one that has not begun: the first has wallet, registration and
// price, the second waits for its wallet, and everything that follows from one is empty or false.
void TestDevBackendClient::oracleSummaries()
{
    const DeviceRepository repo = devices(signIn());
    const RwaSummary home = awaitTask(repo.fetchRwaSummary(kHome));
    QVERIFY(home.oracleRegistered && home.oracleActive && home.oracleReady);
    QCOMPARE(home.nextAction, "ready");
    QVERIFY(home.beneficiaryWallet.has_value());
    QVERIFY(!home.oracle.isEmpty());
    QVERIFY(home.deviceIdHash.startsWith("0x"));
    QVERIFY(home.ekwhBalance.display > 0);
    QCOMPARE(home.ekwhBalance.symbol, "eKWH");
    QVERIFY(home.referencePrice.isSet && home.referencePrice.display.has_value());

    const RwaSummary cabin = awaitTask(repo.fetchRwaSummary(kCabin));
    QCOMPARE(cabin.nextAction, "set_beneficiary_wallet");
    QCOMPARE(cabin.beneficiaryWallet, std::nullopt);
    QVERIFY(cabin.oracle.isEmpty());
    QVERIFY(!cabin.oracleRegistered && !cabin.oracleReady && !cabin.referencePrice.isSet);
}

// The clock is not moved in this test, so each command is expected in the summary at the very same
// instant, and the event count can change through commands alone.
void TestDevBackendClient::controlCommandShowsInNextSummary()
{
    const DeviceRepository repo = devices(signIn());
    // Kept for the event count, which is compared with this starting value and not with a fixed
    // number.
    const DeviceSummary before = awaitTask(repo.fetchSummary(kHome));
    QCOMPARE(before.control->value("mode").toString(), "auto");

    // The control screen's manual confirmation.
    awaitTask(repo.setControl(kHome, QJsonObject{{"requested_at", "2025-06-21T10:30:00.000Z"},
                                                 {"source", "mobile_app"},
                                                 {"auto", false},
                                                 {"intent", "store"},
                                                 {"power_frac", 0.3}}));
    const DeviceSummary manual = awaitTask(repo.fetchSummary(kHome));
    QCOMPARE(manual.control->value("mode").toString(), "manual");
    QCOMPARE(manual.control->value("intent").toString(), "store");
    QCOMPARE(manual.control->value("power_frac").toDouble(), 0.3);
    QCOMPARE(manual.control->value("source").toString(), "mobile_app");
    // The telemetry is checked as well as the control map: the first shows what the hub does, the
    // second what it was told.
    QCOMPARE(at(*manual.latest, "payload/ai_action_effective").toString(), "store");
    QCOMPARE(at(*manual.control, "plan/intent").toString(), "store");
    // Exactly one more: an accepted command counts as one event.
    QCOMPARE(manual.kpis.value("events_24h").toInt(), before.kpis.value("events_24h").toInt() + 1);

    // Switching automatic mode back on.
    awaitTask(repo.setControl(kHome, QJsonObject{{"source", "mobile_app"}, {"mode", "auto"}, {"auto", true}}));
    const DeviceSummary automatic = awaitTask(repo.fetchSummary(kHome));
    QCOMPARE(automatic.control->value("mode").toString(), "auto");
    // In automatic mode the action in effect is the recommended one. They are compared with each
    // other, so the test does not depend on which action is recommended.
    QCOMPARE(at(*automatic.latest, "payload/ai_action_effective"), at(*automatic.latest, "payload/ai_action"));

    // A command the hub cannot take is refused and changes nothing.
    QCOMPARE(outcomeOf(repo.setControl(kHome, QJsonObject{{"intent", "boost"}})), "ApiError bad response 422");
    QCOMPARE(awaitTask(repo.fetchSummary(kHome)).control->value("updated_at"),
             automatic.control->value("updated_at"));
}

void TestDevBackendClient::consentRoundTrip()
{
    const DeviceRepository repo = devices(signIn());
    DeviceSummary s = awaitTask(repo.fetchSummary(kCabin));
    // The comparison is with QJsonValue(false), not with toBool(), because toBool() would also
    // give false for a missing entry.
    QCOMPARE(s.consent.value("allowed"), QJsonValue(false));
    QCOMPARE(s.ai.value("ai_allowed"), QJsonValue(false));

    awaitTask(repo.setConsent(kCabin, true, "user_opt_in"));
    s = awaitTask(repo.fetchSummary(kCabin));
    QCOMPARE(s.consent.value("allowed"), QJsonValue(true));
    // The test passes no policy version, so this value is filled in on the way and must show up in
    // the stored consent.
    QCOMPARE(s.consent.value("policy_version").toString(), "mobile_v1");
    QCOMPARE(s.ai.value("ai_allowed"), QJsonValue(true));
    QVERIFY(s.ai.value("ai_advice").isObject());

    awaitTask(repo.setConsent(kCabin, false, "user_revoked"));
    s = awaitTask(repo.fetchSummary(kCabin));
    QCOMPARE(s.consent.value("allowed"), QJsonValue(false));
    // Revoking replaces the stored reason, so the summary tells a withdrawn consent from one that
    // was not given yet.
    QCOMPARE(s.consent.value("reason").toString(), "user_revoked");
    QCOMPARE(s.ai.value("ai_allowed"), QJsonValue(false));
    QCOMPARE(s.ai.value("ai_status").toString(), "consent_required");
}

void TestDevBackendClient::onboardingMovesOracleThroughSetup()
{
    const DeviceRepository repo = devices(signIn());
    const QJsonObject discovery = awaitTask(repo.fetchSourceDiscovery(kCabin));
    QCOMPARE(discovery.value("manual_sources").toArray().size(), 6);

    // What the inverter setup screen saves for a manual choice.
    const QJsonObject config{{"hub_transport", "Bluetooth (Universal)"},
                             {"source_connector_type", "enphase"},
                             {"source_discovery_status", "manual_selected"},
                             {"source_detection_transport", "desktop_lan_setup"}};
    // The config holds no wallet; the one in the answer was given to the hub by the backend, which
    // is why the checks below compare with it rather than with a constant.
    const std::optional<QString> wallet =
        awaitTask(repo.upsertOnboardingProfile(kCabin, config, "Bluetooth (Universal)"));
    // The optional is tested first because the match dereferences it. The pattern wants 0x and 40
    // hexadecimal digits, the form of a 20-byte Ethereum address.
    QVERIFY(wallet && QRegularExpression("^0x[0-9a-fA-F]{40}$").match(*wallet).hasMatch());

    const DeviceSummary s = awaitTask(repo.fetchSummary(kCabin));
    QCOMPARE(s.profile->value("connector_type").toString(), "Bluetooth (Universal)");
    QCOMPARE(at(*s.profile, "connector_config/source_connector_type").toString(), "enphase");
    QCOMPARE(at(*s.profile, "connector_config/beneficiary_wallet").toString(), *wallet);

    QStringList steps;
    // Read first, then move the clock: the three reads happen 0, 20 and 40 seconds after the
    // profile was saved and see registration, price and ready in turn. Moving first would miss the
    // registration step.
    for (int i = 0; i < 3; ++i) {
        const RwaSummary o = awaitTask(repo.fetchRwaSummary(kCabin));
        QCOMPARE(o.beneficiaryWallet, wallet);
        steps.append(o.nextAction);
        m_now = m_now.addSecs(std::chrono::seconds(kOracleStep).count());
    }
    QCOMPARE(steps, (QStringList{"register_device_on_oracle", "set_reference_price", "ready"}));
    // The loop leaves the clock at 60 seconds, one step past the last change, so this also shows
    // that ready is where the sequence stays.
    const RwaSummary ready = awaitTask(repo.fetchRwaSummary(kCabin));
    QVERIFY(ready.oracleRegistered && ready.oracleReady && ready.referencePrice.isSet);

    // Saving the source again keeps the wallet the hub was given.
    QCOMPARE(awaitTask(repo.upsertOnboardingProfile(kCabin, QJsonObject{{"source_connector_type", "sma"}},
                                                    "Bluetooth (Universal)")),
             wallet);
}

// --- password reset -------------------------------------------------------

void TestDevBackendClient::passwordReset()
{
    // Opened before the reset so that its end can be seen below: a new password signs out the
    // sessions that were started with the old one.
    const QString oldSession = signIn();

    // The same quiet success with or without an account; a link only for one.
    QCOMPARE(outcomeOf(auth().requestPasswordReset("nobody@kelvora.example")), "ok");
    QCOMPARE(outcomeOf(auth().requestPasswordReset(kDemo)), "ok");
    // Two requests but one link: the unknown address got the same answer and no token.
    QCOMPARE(m_resetLinks.size(), 1);
    const QString token = resetTokenFrom(m_resetLinks.first());
    QVERIFY(!token.isEmpty());

    const QString fresh = QStringLiteral("new password 1");
    awaitTask(auth().resetPassword(token, fresh, fresh));
    // The three checks belong together: old session gone, old password refused, new one accepted.
    QCOMPARE(outcomeOf(auth().me(oldSession)), "ApiException session_not_found");
    QCOMPARE(outcomeOf(auth().login(kDemo, kPassword)), "ApiException invalid_credentials");
    QCOMPARE(awaitTask(auth().login(kDemo, fresh)).user.email, kDemo);

    // A used token is refused and the password stays.
    QCOMPARE(outcomeOf(auth().resetPassword(token, "other password", "other password")),
             "ApiException invalid_or_expired_reset_token");
    QCOMPARE(outcomeOf(auth().login(kDemo, fresh)), "ok");

    // A newer e-mail makes the older link useless.
    awaitTask(auth().requestPasswordReset(kDemo));
    awaitTask(auth().requestPasswordReset(kDemo));
    QCOMPARE(m_resetLinks.size(), 3);
    // Index 0 is the link already used, 1 the older of the two new ones and 2 the latest. Link 1
    // was not used and has not expired; the request after it is what makes it useless. Trying it
    // first also shows that a refused token leaves the newer one working.
    QCOMPARE(outcomeOf(auth().resetPassword(resetTokenFrom(m_resetLinks[1]), "third password", "third password")),
             "ApiException invalid_or_expired_reset_token");
    QCOMPARE(outcomeOf(auth().resetPassword(resetTokenFrom(m_resetLinks[2]), "third password", "third password")),
             "ok");
}

void TestDevBackendClient::resetRefusesBadInput_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<QString>("outcome");
    // A null password marks a row that ends at the request for the e-mail. It must be QString()
    // and not "", since the test asks isNull().
    QTest::newRow("address without domain") << "demo@kelvora" << QString() << QString()
                                            << "ApiException valid_email_required";
    QTest::newRow("blank address") << "  " << QString() << QString() << "ApiException valid_email_required";
    // One short of the minimum: eight characters are accepted at the end of the same test, seven
    // are not. Both fields match, so length is the only reason left.
    QTest::newRow("seven characters") << kDemo << "1234567" << "1234567" << "ApiException password_min_length";
    // The confirmation ends in a blank and so has eight characters too. It passes the length rule
    // and is refused for differing, which also shows that blanks are not trimmed.
    QTest::newRow("not matching") << kDemo << "12345678" << "1234567 " << "ApiException passwords_do_not_match";
}

void TestDevBackendClient::resetRefusesBadInput()
{
    QFETCH(QString, email);
    QFETCH(QString, password);
    QFETCH(QString, confirm);
    QFETCH(QString, outcome);
    // For a bad address there is no token to go on with: the request itself is refused, no link
    // may be issued, and the row ends here.
    if (password.isNull()) {
        QCOMPARE(outcomeOf(auth().requestPasswordReset(email)), outcome);
        QVERIFY(m_resetLinks.isEmpty());
        return;
    }
    awaitTask(auth().requestPasswordReset(email));
    QCOMPARE(m_resetLinks.size(), 1);
    const QString token = resetTokenFrom(m_resetLinks.first());
    QCOMPARE(outcomeOf(auth().resetPassword(token, password, confirm)), outcome);
    // Refused input leaves the password and the token as they were.
    QCOMPARE(outcomeOf(auth().login(kDemo, kPassword)), "ok");
    // The same token works once the input is valid, so a refusal must not use it up; otherwise a
    // typing mistake would cost the user the link.
    QCOMPARE(outcomeOf(auth().resetPassword(token, "12345678", "12345678")), "ok");
}

void TestDevBackendClient::expiredResetTokenIsRefused()
{
    awaitTask(auth().requestPasswordReset(kDemo));
    QCOMPARE(m_resetLinks.size(), 1);
    const QString token = resetTokenFrom(m_resetLinks.first());
    // Moves the clock by exactly the lifetime, 15 minutes or 900 seconds. The token is refused at
    // that very instant, so the end of its life does not belong to it.
    m_now = m_now.addSecs(std::chrono::seconds(kResetLifetime).count());
    QCOMPARE(outcomeOf(auth().resetPassword(token, "12345678", "12345678")),
             "ApiException invalid_or_expired_reset_token");
    QCOMPARE(outcomeOf(auth().login(kDemo, kPassword)), "ok");
}

// --- faults ---------------------------------------------------------------

void TestDevBackendClient::faultSwitches_data()
{
    QTest::addColumn<QJsonObject>("plan");
    QTest::addColumn<QString>("deviceOutcome"); // fetchSummary, as the feeds see it
    QTest::addColumn<QString>("deviceText");    // inside the ApiError text form
    QTest::addColumn<QString>("authOutcome");   // me, as the session restore sees it (prefix)
    // Wraps one rule in the {"rules": [...]} form that FaultPlan::fromJson takes, so the rows show
    // only what differs between them.
    auto rule = [](const QJsonObject &r) { return QJsonObject{{"rules", QJsonArray{r}}}; };
    // Without a body there is no code to show, so the auth side falls back to http_ and the
    // status. The next row adds a detail, and that text takes its place.
    QTest::newRow("status without body")
        << rule({{"path", "*"}, {"fault", "status"}, {"status", 403}})
        << "ApiError bad response 403" << "403" << "ApiException http_403";
    QTest::newRow("status with detail")
        << rule({{"path", "*"}, {"fault", "status"}, {"status", 401}, {"detail", "session_not_found"}})
        << "ApiError bad response 401" << "401" << "ApiException session_not_found";
    // The text column stays null, because an answer that cannot be decoded ends in a DecodingError
    // and there is no ApiError text to look into.
    QTest::newRow("malformed body") << rule({{"path", "*"}, {"fault", "malformed"}})
                                    << "DecodingError" << QString() << "DecodingError";
    // The auth text ends in the middle of a message: what follows the colon is left open and the
    // test compares the beginning only.
    QTest::newRow("dropped connection") << rule({{"path", "*"}, {"fault", "drop"}})
                                        << "ApiError connection error" << "connection error"
                                        << "ApiException The connection errored: ";
    QTest::newRow("stalled answer") << rule({{"path", "*"}, {"fault", "stall"}})
                                    << "ApiError receive timeout" << "receive time limit"
                                    << "ApiException No response data arrived";
    // Latency stands at the top of the plan and not in a rule. 1200 ms against a limit of 600 ms
    // ends like a stalled answer, although this one would still arrive.
    QTest::newRow("latency beyond the limit") << QJsonObject{{"latency_ms", kShortReceiveMs * 2}}
                                              << "ApiError receive timeout" << "receive time limit"
                                              << "ApiException No response data arrived";
}

void TestDevBackendClient::faultSwitches()
{
    QFETCH(QJsonObject, plan);
    QFETCH(QString, deviceOutcome);
    QFETCH(QString, deviceText);
    QFETCH(QString, authOutcome);
    // Must come before the faults are set: the rules match every path, so the login would fail as
    // well.
    const QString token = signIn();
    QString error;
    const auto faults = FaultPlan::fromJson(plan, &error);
    // A plan that cannot be read gives no value, and the test stops with the parser's own message
    // instead of dereferencing nothing on the next line.
    QVERIFY2(faults, qPrintable(error));
    m_backend->faults() = *faults;

    const DeviceRepository repo = devices(token, kShortReceiveMs);
    QCOMPARE(outcomeOf(repo.fetchSummary(kHome)), deviceOutcome);
    if (!deviceText.isEmpty()) {
        try {
            // The call is made a second time because outcomeOf() has already turned the first
            // exception into its short form. The fault must therefore go on working and not be
            // spent after one request.
            awaitTask(repo.fetchSummary(kHome), 15000);
            QFAIL("the fault did not happen twice");
        } catch (const ApiError &e) {
            QVERIFY2(e.toString().contains(deviceText), qPrintable(e.toString()));
        }
    }
    const AuthRepository shortAuth(client(kAppKey, {}, kShortReceiveMs));
    const QString seen = outcomeOf(shortAuth.me(token));
    QVERIFY2(seen.startsWith(authOutcome), qPrintable(seen));

    m_backend->faults().clear();
    // The same repository and client are used again, so this also shows that a dropped or stalled
    // request does not leave them unusable.
    QCOMPARE(outcomeOf(repo.fetchSummary(kHome)), "ok");
}

void TestDevBackendClient::latencyWithinTheLimitOnlySlows()
{
    // Signing in comes before the latency is set and the timer started, so the measured time
    // covers one slowed request.
    const QString token = signIn();
    m_backend->faults().setLatencyMs(300);
    QElapsedTimer timer;
    timer.start();
    const DeviceSummary s = awaitTask(devices(token).fetchSummary(kHome));
    // The bound is 10 ms below the set delay, so a timer that fires slightly early does not fail
    // the test.
    QVERIFY2(timer.elapsed() >= 290, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(s.deviceStatus, "active");
}

// Supplies main() with an application object and its event loop, which the network calls need. The
// class is declared in this .cpp, so its moc output has to be included after it.
QTEST_MAIN(TestDevBackendClient)
#include "tst_dev_backend_client.moc"
