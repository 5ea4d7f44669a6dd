// The local backend seen from the wire: a real QHttpServer on 127.0.0.1,
// spoken to with a plain QNetworkAccessManager.

#include "dev_backend.h"
#include "dev_backend_command_line.h"
#include "dev_backend_location.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// The backend started in init() is given this key and api() sends it; programPrintsPortAndServes
// passes it to the separate program as well. The "prefix of the key" row sends its first 32 of 64
// characters, so a replacement must stay longer than 32 or that row would send the whole key.
const QString kAppKey = QStringLiteral("0f1ea523e31d01c0254141b42fe3715125d047544f0ceb58c39d1500dff5a33a");
// Has to differ from kAppKey, because a row of adminEndpointNeedsItsToken expects the application
// key to be refused at the admin endpoint.
const QString kAdminToken = QStringLiteral("admin-token-for-tests");
// These names refer to the backend's own demo data, so most expectations follow a change there.
// The JSON texts in loginRejects_data and the mixed-case address in userJson_data are written out
// and must be changed by hand.
const QString &kDemo = demo::kEmail;
const QString &kEmpty = demo::kEmptyEmail;
const QString &kPassword = demo::kPassword;
const QString &kHome = demo::kHomeHub;
const QString &kCabin = demo::kCabinHub;
const QString &kWorkshop = demo::kWorkshopHub;
const QString &kNew = demo::kNewEmail;
// The real program hashes the demo passwords at full strength before it
// answers: seconds under sanitizers on a busy machine. Only a hang is a
// failure, so the bound is wide.
constexpr int kProgramStartMs = 120000;
const QString &kFresh = demo::kFreshHub;
constexpr auto kResetLifetime = std::chrono::minutes(15);
constexpr auto kOracleStep = std::chrono::seconds(20);

// What came of one exchange, filled in by send(). A transport failure shows as status 0 together
// with an error, while an HTTP error such as 503 keeps its status, so a test can tell a dropped
// connection from a refusal.
struct HttpResult
{
    int status = 0; // 0: no HTTP answer at all
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray body;
    // Runs from just before the request is sent until the wait for its end returns, so it includes
    // connecting and any injected latency.
    qint64 elapsedMs = 0;

    // Parses the body anew on each call. A body that is empty, not JSON or not an object gives an
    // empty object, so a bad answer shows up as missing fields and not as a parse error.
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
    // Empty when the field is absent or is not text, so comparing it with an expected code fails
    // in both cases.
    QString detail() const { return json().value("detail").toString(); }
};

// Follows a slash-separated path through nested objects: "kpis/events_24h" takes root["kpis"] and
// then its "events_24h". A missing key, or a step through something that is not an object, ends as
// Undefined, which is distinct from a JSON null. Array elements cannot be reached this way.
QJsonValue at(const QJsonObject &root, const QString &path)
{
    QJsonValue v = root;
    for (const QString &key : path.split(QLatin1Char('/')))
        v = v.toObject().value(key);
    return v;
}

// Gives an invalid QDateTime for a value that is not text or not an ISO date, so callers that only
// compare times should know the field is present. Comparisons are between instants, whatever zone
// the text is written in.
QDateTime parseIso(const QJsonValue &v)
{
    return QDateTime::fromString(v.toString(), Qt::ISODate);
}

} // namespace

// Qt Test calls init() and cleanup() around every test function, and around each row of a
// data-driven one, so sessions, faults and hub commands do not carry over. The fixture object
// itself lives through the whole run. Tests move time by assigning m_now and talk to the backend
// over HTTP through send() and its wrappers; the last two tests check the command line and the
// separate program instead.
class TestDevBackend : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void appKeyIsChecked_data();
    void appKeyIsChecked();
    void loginRejects_data();
    void loginRejects();
    void userJson_data();
    void userJson();
    void forgotAnswersTheSameForAnyAddress();

    void summaryFieldsHaveTheirJsonTypes_data();
    void summaryFieldsHaveTheirJsonTypes();
    void summaryHonoursN_data();
    void summaryHonoursN();
    void telemetryFollowsTheDay();
    void batteryMovesWithSurplus();
    void appliedRecommendationHoldsForTwoHours();
    void invalidCommandsAreRefused_data();
    void invalidCommandsAreRefused();
    void sourceDiscoveryListsSources();

    void faultRulesMatchPathAndMethod_data();
    void faultRulesMatchPathAndMethod();
    void latencyDelaysAnswers();
    void countedFaultWearsOff();
    void adminEndpointNeedsItsToken_data();
    void adminEndpointNeedsItsToken();

    void commandLine_data();
    void commandLine();
    void programPrintsPortAndServes();

private:
    HttpResult send(const QByteArray &verb, const QString &pathAndQuery, const QByteArray &body,
                    const QList<QPair<QByteArray, QByteArray>> &headers, int timeoutMs = 5000);
    // An API call with the application key, and the bearer token when given.
    HttpResult api(const QByteArray &verb, const QString &path, const QJsonObject &body = {},
                   const QString &token = {});
    HttpResult admin(const QByteArray &verb, const QJsonObject &body = {});
    QString signIn(const QString &email = kDemo, const QString &password = kPassword);
    QJsonObject summary(const QString &token, const QString &hub, const QString &query = {});
    void setLocalTime(int hour, int minute = 0);

    // Built afresh by init(), so its port and base URL change from test to test.
    std::unique_ptr<DevBackend> m_backend;
    std::unique_ptr<QNetworkAccessManager> m_nam;
    // The backend's idea of the present, kept in UTC and read through the clock given to it in
    // init(). It stands still until a test assigns it, so hours can pass without waiting.
    QDateTime m_now;
    // Filled from the backend's signal. It shows whether a link was issued, which the HTTP answer
    // deliberately does not tell.
    QStringList m_resetLinks;
};

void TestDevBackend::init()
{
    // Comes before the backend is built, so that its clock has a valid time from the first call.
    // It also undoes whatever hour the preceding test left in m_now.
    setLocalTime(12, 30);
    DevBackend::Options options;
    options.appKey = kAppKey;
    options.adminToken = kAdminToken;
    // The demo passwords are hashed for a new backend in each row, so a low count keeps the many
    // restarts quick.
    options.passwordIterations = 1000;
    options.resetTokenLifetime = kResetLifetime;
    options.oracleStepDelay = kOracleStep;
    // The lambda reads m_now at each call and does not copy it, so a later setLocalTime() takes
    // effect at once. Capturing this is sound because cleanup() destroys the backend while the
    // fixture still exists.
    options.clock = [this] { return m_now; };
    m_backend = std::make_unique<DevBackend>(options);
    // Port 0 lets the system pick a free port, so runs side by side do not collide. The result is
    // the port in use, and zero means that listening failed.
    QVERIFY(m_backend->listen(0) != 0);
    // A new manager for each backend, so no kept-alive connection to the preceding server is
    // reused.
    m_nam = std::make_unique<QNetworkAccessManager>();
    m_resetLinks.clear();
    connect(m_backend.get(), &DevBackend::resetLinkIssued, this,
            [this](const QString &, const QString &link, const QDateTime &) { m_resetLinks.append(link); });
}

// Runs after a failed test too, so a check that returns early from a test still leaves nothing
// behind.
void TestDevBackend::cleanup()
{
    // Goes before the backend: the manager owns the replies and connections still open, and they
    // are closed while the server they point at exists.
    m_nam.reset();
    m_backend.reset();
}

// Takes the hour on the machine's local clock, because the simulated day is local. With a zone two
// hours ahead of UTC, 12:30 is stored as 10:30 UTC and is still midday to the hub. The date is
// fixed in June, so day length does not depend on when the tests run. Time may also go backwards:
// telemetryFollowsTheDay signs in at 12:30 and then asks for 02:15.
void TestDevBackend::setLocalTime(int hour, int minute)
{
    m_now = QDateTime(QDate(2025, 6, 21), QTime(hour, minute), Qt::LocalTime).toUTC();
}

// Sends one request and runs the event loop until it ends, so the caller can read the outcome like
// a plain return value. It makes no check of its own; a timeout or a refusal comes back in the
// result for the test to judge.
HttpResult TestDevBackend::send(const QByteArray &verb, const QString &pathAndQuery,
                                const QByteArray &body,
                                const QList<QPair<QByteArray, QByteArray>> &headers, int timeoutMs)
{
    // The path starts with a slash, so it replaces any path of the base URL and brings its query
    // along.
    QNetworkRequest request(m_backend->baseUrl().resolved(QUrl(pathAndQuery)));
    // Aborts a transfer that makes no progress for this long; the reply then finishes with an
    // error and without a complete answer.
    request.setTransferTimeout(timeoutMs);
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    QElapsedTimer timer;
    timer.start();
    // Takes the verb as bytes, so GET, POST, PUT and DELETE share this one way out.
    QNetworkReply *reply = m_nam->sendCustomRequest(request, verb, body);
    // The spy is attached after sending, so a reply that had already finished would not be
    // recorded. The check that follows covers that case; without it the wait would run to its full
    // limit.
    QSignalSpy finished(reply, &QNetworkReply::finished);
    // Five seconds longer than the transfer timeout, 10 s with the default of 5 s, so the network
    // layer normally gives up first and leaves a proper error. This wait is the backstop.
    if (!reply->isFinished())
        finished.wait(timeoutMs + 5000);
    HttpResult result;
    result.elapsedMs = timer.elapsed();
    // Without an HTTP answer the attribute is an invalid variant, which toInt() turns into 0.
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.error = reply->error();
    // An aborted reply is closed, and reading from a closed device gives only a warning, so the
    // body stays empty then.
    if (reply->isOpen())
        result.body = reply->readAll();
    // Deferred to the event loop, because the spy still refers to the reply until this function
    // returns.
    reply->deleteLater();
    return result;
}

// Speaks as the console would. An empty token leaves out the Authorization header altogether,
// which is how a request without a session is made.
HttpResult TestDevBackend::api(const QByteArray &verb, const QString &path, const QJsonObject &body,
                               const QString &token)
{
    QList<QPair<QByteArray, QByteArray>> headers{{"x-client-class", "app"},
                                                 {"x-app-key", kAppKey.toUtf8()},
                                                 {"Content-Type", "application/json"}};
    if (!token.isEmpty())
        headers.append({"Authorization", "Bearer " + token.toUtf8()});
    // A GET carries no body even when one is passed, and an empty object is sent as no bytes at
    // all, not as "{}". A test that needs an empty JSON object, or text that is not JSON, has to
    // call send().
    const QByteArray payload = verb == "GET" || body.isEmpty() ? QByteArray()
                                                               : QJsonDocument(body).toJson();
    return send(verb, path, payload, headers);
}

// Authenticates with the admin token alone, without the application key. GET and DELETE leave the
// body empty; PUT passes a plan with "latency_ms", "rules" or both.
HttpResult TestDevBackend::admin(const QByteArray &verb, const QJsonObject &body)
{
    return send(verb, DevBackend::adminFaultsPath(), body.isEmpty() ? QByteArray() : QJsonDocument(body).toJson(),
                {{"x-admin-token", kAdminToken.toUtf8()}, {"Content-Type", "application/json"}});
}

// Returns an empty token when sign-in fails, because the QVERIFY macros cannot be used in a
// function that returns a value. The test then goes on without a bearer token and fails at a later
// check, and the warning printed here shows the real cause.
QString TestDevBackend::signIn(const QString &email, const QString &password)
{
    const HttpResult r = api("POST", "/v1/app/auth/login", {{"email", email}, {"password", password}});
    if (r.status != 200)
        qWarning() << "sign-in failed" << r.status << r.body;
    return r.json().value("token").toString();
}

// The query includes its question mark, as in "?n=120". The hub id goes into the path as it is,
// which suits kHome and kCabin; an id containing a slash needs percent-encoding, as
// programPrintsPortAndServes does. A failed request gives a warning and whatever JSON came back.
QJsonObject TestDevBackend::summary(const QString &token, const QString &hub, const QString &query)
{
    const HttpResult r = api("GET", "/v1/app/devices/" + hub + "/summary" + query, {}, token);
    if (r.status != 200)
        qWarning() << "summary failed" << r.status << r.body;
    return r.json();
}

// --- accounts -------------------------------------------------------------

void TestDevBackend::appKeyIsChecked_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("detail");
    // A key that is absent is 401, while one that is present but wrong is 403; the rows keep the
    // two answers apart.
    QTest::newRow("missing") << QByteArray() << 401 << "mobile_app_key_missing";
    QTest::newRow("wrong") << QByteArray("not-the-key") << 403 << "app_key_invalid";
    // Guards against a comparison that stops at the end of the shorter text, under which half the
    // key would pass.
    QTest::newRow("prefix of the key") << kAppKey.left(32).toUtf8() << 403 << "app_key_invalid";
    // With the right key the request goes on to the session check.
    QTest::newRow("right") << kAppKey.toUtf8() << 401 << "missing_bearer_token";
}

// No request here carries a bearer token. The row with the right key therefore ends in 401 as
// well, but with the session's own detail, which proves that the key check comes first and was
// passed.
void TestDevBackend::appKeyIsChecked()
{
    QFETCH(QByteArray, key);
    QFETCH(int, status);
    QFETCH(QString, detail);
    QList<QPair<QByteArray, QByteArray>> headers{{"Content-Type", "application/json"}};
    // An empty key means no header at all, not a header with an empty value.
    if (!key.isEmpty())
        headers.append({"x-app-key", key});
    // One account path and one hub path, so the key is shown to guard both groups of endpoints.
    for (const QString &path : {QStringLiteral("/v1/app/auth/me"),
                                QStringLiteral("/v1/app/devices/KV-HUB-0001/summary?n=120")}) {
        const HttpResult r = send("GET", path, {}, headers);
        QCOMPARE(r.status, status);
        QCOMPARE(r.detail(), detail);
    }
}

void TestDevBackend::loginRejects_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("expected"); // inside the body text
    // A wrong password and an unknown address expect the same status and detail, so the answer
    // does not reveal which addresses have accounts.
    QTest::newRow("wrong password") << QByteArray(R"({"email":"demo@kelvora.example","password":"kelvora-demo!"})")
                                    << 401 << R"("detail":"invalid_credentials")";
    QTest::newRow("unknown address") << QByteArray(R"({"email":"nobody@kelvora.example","password":"kelvora-demo"})")
                                     << 401 << R"("detail":"invalid_credentials")";
    QTest::newRow("password of another account's case")
        << QByteArray(R"({"email":"demo@kelvora.example","password":"KELVORA-DEMO"})") << 401
        << R"("detail":"invalid_credentials")";
    // Missing and mistyped fields are 422 and name the field, unlike credentials that are well
    // formed but wrong.
    QTest::newRow("no password") << QByteArray(R"({"email":"demo@kelvora.example"})") << 422
                                 << R"("loc":["body","password"])";
    // The number has eight digits, yet it must be refused for its type and not turned into text.
    QTest::newRow("password not text") << QByteArray(R"({"email":"demo@kelvora.example","password":12345678})")
                                       << 422 << R"("loc":["body","password"])";
    // When the body cannot be parsed there is no field to name, so the location stops at "body".
    QTest::newRow("not JSON") << QByteArray("email=demo") << 422 << R"("loc":["body"])";
}

// Uses send() directly, because api() can only send JSON objects and one row needs a body that is
// not JSON.
void TestDevBackend::loginRejects()
{
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, expected);
    const HttpResult r = send("POST", "/v1/app/auth/login", body,
                              {{"x-app-key", kAppKey.toUtf8()}, {"Content-Type", "application/json"}});
    QCOMPARE(r.status, status);
    // Searched as raw text so that one column serves both the plain details and the field
    // locations. This depends on compact JSON: a space after a colon or comma in the answer would
    // break the match.
    QVERIFY2(QString::fromUtf8(r.body).contains(expected), r.body.constData());
    QVERIFY(!r.json().contains("token"));
}

void TestDevBackend::userJson_data()
{
    QTest::addColumn<QString>("email");
    // Held as a QJsonValue so that a row can expect null; a string column could not tell null from
    // empty text.
    QTest::addColumn<QJsonValue>("defaultDevice");
    QTest::addColumn<QJsonArray>("devices");
    // The address is matched without regard to case or surrounding blanks.
    QTest::newRow("demo") << "  Demo@Kelvora.EXAMPLE " << QJsonValue(kHome)
                          << QJsonArray{kHome, kCabin, kWorkshop};
    // An account without hubs still has both fields: an explicit null for the default and an empty
    // array for the list.
    QTest::newRow("no hubs") << kEmpty << QJsonValue(QJsonValue::Null) << QJsonArray();
    QTest::newRow("new account") << kNew << QJsonValue(kFresh) << QJsonArray{kFresh};
}

void TestDevBackend::userJson()
{
    QFETCH(QString, email);
    QFETCH(QJsonValue, defaultDevice);
    QFETCH(QJsonArray, devices);
    const HttpResult login = api("POST", "/v1/app/auth/login", {{"email", email}, {"password", kPassword}});
    QCOMPARE(login.status, 200);
    QVERIFY(login.json().value("token").isString());
    const QJsonObject user = login.json().value("user").toObject();
    // Qt reports every JSON number as a double, so this only says that the id is a number and not
    // text.
    QVERIFY(user.value("id").isDouble());
    // The account's address comes back trimmed and in lower case, even when it was typed with
    // blanks and capitals.
    QCOMPARE(user.value("email").toString(), email.trimmed().toLower());
    QCOMPARE(user.value("is_active"), QJsonValue(true));
    // A missing field would be Undefined, which does not equal null, so the row without hubs also
    // checks that the field is there.
    QCOMPARE(user.value("default_device_id"), defaultDevice);
    QCOMPARE(user.value("devices"), QJsonValue(devices));
    // The session check must return the same user object as sign-in. A refused request would give
    // an empty object and fail the comparison.
    const HttpResult me = api("GET", "/v1/app/auth/me", {}, login.json().value("token").toString());
    QCOMPARE(me.json().value("user").toObject(), user);
}

// The two answers must match to the byte, since any difference would tell a caller whether the
// address has an account.
void TestDevBackend::forgotAnswersTheSameForAnyAddress()
{
    const HttpResult unknown = api("POST", "/v1/app/auth/password/forgot", {{"email", "nobody@kelvora.example"}});
    const HttpResult known = api("POST", "/v1/app/auth/password/forgot", {{"email", kDemo}});
    QCOMPARE(unknown.status, 200);
    QCOMPARE(known.status, unknown.status);
    QCOMPARE(known.body, unknown.body);
    // Two requests but one link: the known address got it and the unknown one did not, although
    // the answers were alike.
    QCOMPARE(m_resetLinks.size(), 1);
}

// --- hubs -----------------------------------------------------------------

void TestDevBackend::summaryFieldsHaveTheirJsonTypes_data()
{
    QTest::addColumn<QString>("path");
    // Stored as an int because a test column needs a type known to Qt's meta-type system, and an
    // int also prints in a failure message.
    QTest::addColumn<int>("type"); // QJsonValue::Type
    const std::pair<const char *, QJsonValue::Type> fields[] = {
        {"device_id", QJsonValue::String},
        {"device_status", QJsonValue::String},
        {"last_seen_ts", QJsonValue::String},
        {"kpis/events_24h", QJsonValue::Double},
        {"consent/allowed", QJsonValue::Bool},
        {"latest/ts", QJsonValue::String},
        {"latest/payload/power_w", QJsonValue::Double},
        {"latest/payload/pv_w", QJsonValue::Double},
        {"latest/payload/import_w", QJsonValue::Double},
        {"latest/payload/export_w", QJsonValue::Double},
        {"latest/payload/battery_soc", QJsonValue::Double},
        {"latest/payload/ai_action", QJsonValue::String},
        {"latest/payload/ai_action_effective", QJsonValue::String},
        {"latest/payload/kvt_balance", QJsonValue::Double},
        {"traces/export_w/ts", QJsonValue::Array},
        {"traces/export_w/values", QJsonValue::Array},
        {"ai/ai_allowed", QJsonValue::Bool},
        {"ai/ai_status", QJsonValue::String},
        {"ai/ai_safety_reason", QJsonValue::String},
        {"ai/ai_advice", QJsonValue::Object},
        {"ai/fallback_order", QJsonValue::Array},
        {"ai/endpoint", QJsonValue::String},
        {"ai/region", QJsonValue::String},
        {"profile/connector_type", QJsonValue::String},
        {"profile/connector_config/source_connector_type", QJsonValue::String},
        {"profile/connector_config/beneficiary_wallet", QJsonValue::String},
        {"profile/connector_config/endpoint", QJsonValue::String},
        {"profile/connector_config/region", QJsonValue::String},
        {"profile/connector_config/fallback", QJsonValue::Bool},
        {"control/mode", QJsonValue::String},
        {"control/auto", QJsonValue::Bool},
        {"control/power_frac", QJsonValue::Double},
        {"control/updated_at", QJsonValue::String},
        {"control/plan/window_start_ts", QJsonValue::String},
        {"control/plan/end_at", QJsonValue::String},
        {"control/plan/planned_kwh", QJsonValue::Double},
        {"control/plan/gain_kvt", QJsonValue::Double},
        {"latest/payload/market/tariff/grid_price_per_kwh", QJsonValue::Double},
        {"latest/payload/settlement/estimate/estimated_charge_kvt", QJsonValue::Double},
        {"ai/ai_advice_by_plan/sell", QJsonValue::Object},
        {"ai/ai_advice_by_plan/hold", QJsonValue::Object},
    };
    // The path doubles as the row name, so a failing field is named in the output.
    for (const auto &[path, type] : fields)
        QTest::newRow(path) << QString::fromLatin1(path) << int(type);
}

void TestDevBackend::summaryFieldsHaveTheirJsonTypes()
{
    QFETCH(QString, path);
    QFETCH(int, type);
    const QJsonObject s = summary(signIn(), kHome, "?n=120");
    // A field that is absent has the type Undefined, so it fails here and does not slip through as
    // a default value.
    QCOMPARE(int(at(s, path).type()), type);
    // Picks out fields such as "last_seen_ts" and "control/plan/end_at" and checks that their text
    // is a real date. "latest/ts" has a slash and not an underscore before "ts", so it is checked
    // for type alone.
    if (path.endsWith(QLatin1String("_ts")) || path.endsWith(QLatin1String("_at")))
        QVERIFY2(parseIso(at(s, path)).isValid(), qPrintable(at(s, path).toString()));
}

void TestDevBackend::summaryHonoursN_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("points"); // -1: refused
    QTest::newRow("one") << "?n=1" << 1;
    QTest::newRow("five") << "?n=5" << 5;
    QTest::newRow("as the console asks") << "?n=120" << 120;
    // Leaving the query out gives the same 120 points as asking for them.
    QTest::newRow("absent") << "" << 120;
    // Too large a request is cut down to what is kept, while zero or text is refused.
    QTest::newRow("more than is kept") << "?n=100000" << HubSimulator::kMaxTracePoints;
    QTest::newRow("zero") << "?n=0" << -1;
    QTest::newRow("not a number") << "?n=many" << -1;
}

void TestDevBackend::summaryHonoursN()
{
    QFETCH(QString, query);
    QFETCH(int, points);
    const QString token = signIn();
    const HttpResult r = api("GET", "/v1/app/devices/" + kHome + "/summary" + query, {}, token);
    // The refusal must point at the query parameter, just as body errors point at a body field.
    if (points < 0) {
        QCOMPARE(r.status, 422);
        QVERIFY(r.body.contains(R"("loc":["query","n"])"));
        return;
    }
    QCOMPARE(r.status, 200);
    const QJsonObject traces = r.json().value("traces").toObject();
    // Without this, an answer with no traces would pass the loop below unchecked.
    QVERIFY(!traces.isEmpty());
    for (auto it = traces.begin(); it != traces.end(); ++it) {
        const QJsonArray ts = it.value().toObject().value("ts").toArray();
        const QJsonArray values = it.value().toObject().value("values").toArray();
        QCOMPARE(ts.size(), points);
        QCOMPARE(values.size(), points);
    }
    // Evenly spaced, oldest first, the newest no later than now.
    const QJsonArray ts = traces.value("export_w").toObject().value("ts").toArray();
    // Points are five minutes apart and in rising order, since a reversed pair would give -300.
    // With a single point there is no pair to compare.
    for (qsizetype i = 1; i < ts.size(); ++i)
        QCOMPARE(parseIso(ts[i - 1]).secsTo(parseIso(ts[i])), 300);
    QVERIFY(parseIso(ts.last()) <= m_now);
    // With the line before it, this places the newest point from 0 to 299 seconds back, so it is
    // the latest five-minute step and not an older one.
    QVERIFY(parseIso(ts.last()).secsTo(m_now) < 300);
}

// Signs in once and then asks the same hub at five hours of the day, moving the clock between
// requests. The first hour lies before the sign-in, so the session must also hold when time goes
// back.
void TestDevBackend::telemetryFollowsTheDay()
{
    const QString token = signIn();
    for (int hour : {2, 9, 12, 17, 23}) {
        setLocalTime(hour, 15);
        const QJsonObject s = summary(token, kHome);
        const QJsonObject p = at(s, "latest/payload").toObject();
        const double pv = p.value("pv_w").toDouble();
        const double load = p.value("power_w").toDouble();
        QVERIFY2(load > 0, qPrintable(QString::number(hour)));
        // Export and import are the two sides of PV minus load.
        QCOMPARE(p.value("export_w").toDouble(), qMax(0.0, pv - load));
        // With 3000 W of PV and 1200 W of load, export is 1800 and import 0; with the two swapped,
        // import is 1800 and export 0. At most one of them is above zero.
        QCOMPARE(p.value("import_w").toDouble(), qMax(0.0, load - pv));
        // Both times are after dark on the fixed June date, so PV must be exactly zero and not
        // merely small.
        if (hour == 2 || hour == 23)
            QCOMPARE(pv, 0.0);
        if (hour == 12)
            QVERIFY(pv > 1000);
        const double soc = p.value("battery_soc").toDouble();
        // The charge is held to a range from 10 to 100 percent, so an empty battery still reads at
        // least 10.
        QVERIFY(soc >= 10 && soc <= 100);
        // The hub reports every ten seconds.
        const QDateTime seen = parseIso(s.value("last_seen_ts"));
        // The last report may be as old as 9 whole seconds, but it may not lie in the future.
        QVERIFY(seen <= m_now && seen.secsTo(m_now) < 10);
        QCOMPARE(at(s, "latest/ts"), s.value("last_seen_ts"));
    }
}

// The steps run forward through one day, because each charge level depends on the hours before it
// and on the command given at 10:00.
void TestDevBackend::batteryMovesWithSurplus()
{
    const QString token = signIn();
    // The cabin hub starts at 35 %: storing the midday surplus fills it.
    setLocalTime(10, 0);
    QCOMPARE(api("POST", "/v1/app/devices/" + kCabin + "/control",
                 {{"control", QJsonObject{{"auto", false}, {"intent", "store"}, {"power_frac", 1.0}}}},
                 token).status, 200);
    // Read at the same moment as the command, so this is the level before storing has had any time
    // to act.
    const double morning = at(summary(token, kCabin), "latest/payload/battery_soc").toDouble();
    setLocalTime(13, 0);
    const double noon = at(summary(token, kCabin), "latest/payload/battery_soc").toDouble();
    // Asks for more than five percentage points over three hours, so a small wobble in the
    // simulation would not pass as charging.
    QVERIFY2(noon > morning + 5, qPrintable(QStringLiteral("%1 -> %2").arg(morning).arg(noon)));
    // At night there is no surplus and the house draws on the battery.
    setLocalTime(23, 0);
    const double night = at(summary(token, kCabin), "latest/payload/battery_soc").toDouble();
    QVERIFY2(night < noon, qPrintable(QStringLiteral("%1 -> %2").arg(noon).arg(night)));
    // The trace carries the same history.
    const QJsonArray socTrace = at(summary(token, kCabin, "?n=200"), "traces/battery_soc/values").toArray();
    // 200 points at five-minute steps reach back about sixteen and a half hours from 23:00, to
    // about 06:25. Only the number of points is checked here, not the levels.
    QVERIFY(socTrace.size() == 200);
}

// Applies a recommendation, sees it in force at the same moment, then moves the clock past its two
// hours and sees the hub return to its own choice.
void TestDevBackend::appliedRecommendationHoldsForTwoHours()
{
    const QString token = signIn();
    // The default control of the store recommendation.
    QCOMPARE(api("POST", "/v1/app/devices/" + kHome + "/control",
                 {{"control", QJsonObject{{"mode", "normal"}, {"charge_target_soc", 85},
                                          {"reason", "user_apply_store"}}}},
                 token).status, 200);
    const QJsonObject applied = summary(token, kHome);
    QCOMPARE(at(applied, "control/applied_action").toString(), "store");
    // The command was sent with mode "normal", yet the hub reports "auto": an applied
    // recommendation does not put the hub under manual control.
    QCOMPARE(at(applied, "control/mode").toString(), "auto");
    QCOMPARE(at(applied, "latest/payload/ai_action_effective").toString(), "store");

    // A minute past two hours, 7260 seconds in all, so the test does not depend on how the exact
    // limit is treated. It takes the time from 12:30 to 14:31.
    m_now = m_now.addSecs(2 * 3600 + 60);
    const QJsonObject later = summary(token, kHome);
    // The field must still be there and hold null; a missing field would be Undefined and fail.
    QVERIFY(at(later, "control/applied_action").isNull());
    // Once nothing is applied, the effective action is again the one the hub chose itself.
    QCOMPARE(at(later, "latest/payload/ai_action_effective"), at(later, "latest/payload/ai_action"));
}

void TestDevBackend::invalidCommandsAreRefused_data()
{
    // The last segment of the hub path, so one test body covers three endpoints.
    QTest::addColumn<QString>("endpoint");
    QTest::addColumn<QJsonObject>("body");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no control") << "control" << QJsonObject{{"auto", false}} << R"("loc":["body","control"])";
    QTest::newRow("control not an object") << "control" << QJsonObject{{"control", "store"}}
                                           << R"("loc":["body","control"])";
    QTest::newRow("unknown intent") << "control" << QJsonObject{{"control", QJsonObject{{"intent", "boost"}}}}
                                    << R"("detail":"invalid_intent")";
    // The intent is valid here, so the refusal can only come from the power fraction.
    QTest::newRow("power above 1") << "control"
                                   << QJsonObject{{"control", QJsonObject{{"intent", "sell"}, {"power_frac", 1.5}}}}
                                   << R"("detail":"invalid_power_frac")";
    // Numbers and booleans sent as text are refused and not converted, although "0.5" would be in
    // range as a number.
    QTest::newRow("power as text") << "control" << QJsonObject{{"control", QJsonObject{{"power_frac", "0.5"}}}}
                                   << R"("detail":"invalid_power_frac")";
    QTest::newRow("auto as text") << "control" << QJsonObject{{"control", QJsonObject{{"auto", "false"}}}}
                                  << R"("detail":"invalid_auto")";
    QTest::newRow("consent as text") << "consent"
                                     << QJsonObject{{"allowed", "true"},
                                                    {"reason", "x"},
                                                    {"policy_version", "mobile_v1"}}
                                     << R"("loc":["body","allowed"])";
    QTest::newRow("consent without policy") << "consent" << QJsonObject{{"allowed", true}, {"reason", "x"}}
                                            << R"("loc":["body","policy_version"])";
    QTest::newRow("config not an object") << "assigned-beneficiary"
                                          << QJsonObject{{"connector_type", "Bluetooth (Universal)"},
                                                         {"connector_config", "fronius"}}
                                          << R"("loc":["body","connector_config"])";
    // The configuration is a valid empty object, so the missing type is the one fault in this
    // body.
    QTest::newRow("no connector type") << "assigned-beneficiary"
                                       << QJsonObject{{"connector_config", QJsonObject{}}}
                                       << R"("loc":["body","connector_type"])";
}

// Compares the hub before and after a refusal, which would catch a command that is partly applied
// before its error is found.
void TestDevBackend::invalidCommandsAreRefused()
{
    QFETCH(QString, endpoint);
    QFETCH(QJsonObject, body);
    QFETCH(QString, expected);
    const QString token = signIn();
    const QJsonObject before = summary(token, kCabin);
    // Moves the time on so that an update stamp written by mistake would differ from the earlier
    // one. At an unchanged time the two could be equal and hide it.
    m_now = m_now.addSecs(30);
    const HttpResult r = api("POST", "/v1/app/devices/" + kCabin + "/" + endpoint, body, token);
    QCOMPARE(r.status, 422);
    QVERIFY2(QString::fromUtf8(r.body).contains(expected), r.body.constData());
    // A refused command changes nothing.
    const QJsonObject after = summary(token, kCabin);
    for (const char *part : {"control", "consent", "profile"})
        QCOMPARE(after.value(QLatin1String(part)), before.value(QLatin1String(part)));
    // The refused command must not be counted as an event either.
    QCOMPARE(at(after, "kpis/events_24h"), at(before, "kpis/events_24h"));
}

void TestDevBackend::sourceDiscoveryListsSources()
{
    const QString token = signIn();
    const QSet<QString> reasons{"hub_runtime_required_for_lan_scan", "api_credentials_required",
                                "manual_host_and_registers_required", "local_probe_not_found",
                                "cloud_probe_not_found", "manual_selection_available"};
    // The order matters: the answer is compared with this list by position, and the checks on
    // entries 0 and 1 below rely on it.
    const QStringList families{"fronius", "solaredge", "enphase", "huawei", "sma", "modbus_tcp"};
    for (const QString &hub : {kHome, kCabin}) {
        const HttpResult r = api("GET", "/v1/app/devices/" + hub + "/source-discovery", {}, token);
        QCOMPARE(r.status, 200);
        const QJsonObject d = r.json();
        QVERIFY(d.value("status").isString());
        // A missing flag reads as false, so it fails like one that is off.
        QCOMPARE(at(d, "hub/runtime_ready_for_lan_scan").toBool(false), true);
        const QJsonArray manual = d.value("manual_sources").toArray();
        QCOMPARE(manual.size(), families.size());
        for (qsizetype i = 0; i < manual.size(); ++i) {
            QCOMPARE(manual[i].toObject().value("source_type").toString(), families[i]);
            QVERIFY(reasons.contains(manual[i].toObject().value("reason").toString()));
        }
        const QJsonArray found = d.value("discovered_sources").toArray();
        // A hub that finds nothing still offers all the manual families, which were checked above;
        // only the list of finds is empty.
        if (hub == kCabin) {
            QVERIFY(found.isEmpty());
            continue;
        }
        QCOMPARE(found.size(), 2);
        for (const QJsonValue &f : found) {
            QVERIFY(!f.toObject().value("source_id").toString().isEmpty());
            QVERIFY(families.contains(f.toObject().value("source_type").toString()));
            QVERIFY(f.toObject().value("connector_config").isObject());
        }
        // A family the hub found is offered plainly; the others say why not.
        QCOMPARE(manual[0].toObject().value("reason").toString(), "manual_selection_available");
        // Entry 0 is "fronius" and entry 1 is "solaredge" in the order of families, so one is a
        // family found on this hub and the other is not.
        QCOMPARE(manual[1].toObject().value("reason").toString(), "api_credentials_required");
    }
}

// --- password reset -------------------------------------------------------

// --- faults ---------------------------------------------------------------

void TestDevBackend::faultRulesMatchPathAndMethod_data()
{
    QTest::addColumn<QJsonObject>("rule");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    const QJsonObject summaryRule{{"path", "/v1/app/devices/*/summary"}, {"fault", "status"}, {"status", 503}};
    // The request carries a query while the pattern ends in "/summary", so the rule has to be
    // matched against the path alone.
    QTest::newRow("glob matches") << summaryRule << "/v1/app/devices/KV-HUB-0002/summary?n=5" << 503;
    // "rwa-summary" ends in the same word but lacks the slash in front of it, so the pattern must
    // not reach it.
    QTest::newRow("other path") << summaryRule << "/v1/app/devices/KV-HUB-0002/rwa-summary" << 200;
    QJsonObject postOnly = summaryRule;
    postOnly.insert("method", "POST");
    QTest::newRow("other method") << postOnly << "/v1/app/devices/KV-HUB-0002/summary" << 200;
    // The test always sends GET, so this rule applies only if its lower-case method is matched
    // without regard to case.
    QJsonObject getOnly = summaryRule;
    getOnly.insert("method", "get");
    QTest::newRow("same method, any case") << getOnly << "/v1/app/devices/KV-HUB-0002/summary" << 503;
}

void TestDevBackend::faultRulesMatchPathAndMethod()
{
    QFETCH(QJsonObject, rule);
    QFETCH(QString, path);
    QFETCH(int, status);
    // Signs in before the rule is set, so the fault under test cannot affect the sign-in.
    const QString token = signIn();
    QCOMPARE(admin("PUT", {{"rules", QJsonArray{rule}}}).status, 200);
    const HttpResult r = api("GET", path, {}, token);
    QCOMPARE(r.status, status);
    // An injected status without a detail has no body, so the console sees "http_503".
    if (status == 503)
        QVERIFY(r.body.isEmpty());
    QCOMPARE(admin("DELETE").status, 200);
    // The same request succeeds once the plan is cleared, so the failure came from the rule and
    // not from the hub or the session.
    QCOMPARE(api("GET", path, {}, token).status, 200);
}

void TestDevBackend::latencyDelaysAnswers()
{
    const QString token = signIn();
    QCOMPARE(admin("PUT", {{"latency_ms", 400}}).status, 200);
    const HttpResult slow = api("GET", "/v1/app/auth/me", {}, token);
    QCOMPARE(slow.status, 200);
    // Ten milliseconds below the injected 400, to leave room for timer rounding. No upper bound is
    // set, because a busy machine may take longer.
    QVERIFY2(slow.elapsedMs >= 390, qPrintable(QString::number(slow.elapsedMs)));
    // The admin endpoint itself is never slowed or faulted.
    QCOMPARE(admin("PUT", {{"latency_ms", 400}, {"rules", QJsonArray{QJsonObject{{"path", "*"}, {"fault", "drop"}}}}})
                 .status,
             200);
    // The plan now in force drops every path and delays by 400 ms. An answer with status 200 in
    // less time shows that the admin endpoint is exempt from both, so a plan can always be taken
    // back.
    const HttpResult cleared = admin("DELETE");
    QCOMPARE(cleared.status, 200);
    QVERIFY(cleared.elapsedMs < 390);
    QCOMPARE(api("GET", "/v1/app/auth/me", {}, token).status, 200);
}

void TestDevBackend::countedFaultWearsOff()
{
    const QString token = signIn();
    QCOMPARE(admin("PUT", {{"rules", QJsonArray{QJsonObject{{"path", "/v1/app/devices/*/rwa-summary"},
                                                            {"fault", "status"},
                                                            {"status", 500},
                                                            {"count", 2}}}}})
                 .status,
             200);
    // The count belongs to the rule and not to a hub: this request and the next, for another hub,
    // use up its two uses, and the third gets a normal answer.
    QCOMPARE(api("GET", "/v1/app/devices/" + kHome + "/rwa-summary", {}, token).status, 500);
    QCOMPARE(api("GET", "/v1/app/devices/" + kCabin + "/rwa-summary", {}, token).status, 500);
    QCOMPARE(api("GET", "/v1/app/devices/" + kHome + "/rwa-summary", {}, token).status, 200);
    // A rule that has been used up leaves the plan, so it is not listed with a count of zero.
    QCOMPARE(admin("GET").json().value("rules").toArray().size(), 0);
}

void TestDevBackend::adminEndpointNeedsItsToken_data()
{
    QTest::addColumn<QByteArray>("token");
    QTest::addColumn<QJsonObject>("body");
    QTest::addColumn<int>("status");
    const QJsonObject plan{{"latency_ms", 100}};
    QTest::newRow("none") << QByteArray() << plan << 401;
    QTest::newRow("wrong") << QByteArray("guess") << plan << 401;
    // The two keys are separate rights: one that opens the application's endpoints must not open
    // this one.
    QTest::newRow("the app key") << kAppKey.toUtf8() << plan << 401;
    QTest::newRow("right") << kAdminToken.toUtf8() << plan << 200;
    // The right token with an unknown kind of fault is 422 and not 401, so the token was accepted
    // before the plan was read.
    QTest::newRow("right, bad plan") << kAdminToken.toUtf8()
                                     << QJsonObject{{"rules",
                                                     QJsonArray{QJsonObject{{"path", "*"}, {"fault", "explode"}}}}}
                                     << 422;
}

void TestDevBackend::adminEndpointNeedsItsToken()
{
    QFETCH(QByteArray, token);
    QFETCH(QJsonObject, body);
    QFETCH(int, status);
    QList<QPair<QByteArray, QByteArray>> headers{{"Content-Type", "application/json"}};
    if (!token.isEmpty())
        headers.append({"x-admin-token", token});
    const HttpResult r = send("PUT", DevBackend::adminFaultsPath(), QJsonDocument(body).toJson(), headers);
    QCOMPARE(r.status, status);
    // Looks at the backend's own plan and not just at the answer: a refused request must leave the
    // latency at 0, and the accepted one sets it to 100.
    QCOMPARE(m_backend->faults().latencyMs(), status == 200 ? 100 : 0);
}

// --- the program ----------------------------------------------------------

void TestDevBackend::commandLine_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("ok");
    // In rows that expect a refusal, the port and rule columns are fillers and are not compared.
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("rules");
    QTest::newRow("defaults") << QStringList{"--app-key", "k"} << true << 8787 << 0;
    QTest::newRow("any port") << QStringList{"--port", "0", "--app-key", "k"} << true << 0 << 0;
    // Two "--fail" options and one each of "--malformed", "--drop" and "--stall" make five rules.
    // The latency belongs to the whole plan and is not counted as a rule.
    QTest::newRow("faults") << QStringList{"--app-key", "k", "--latency-ms", "250",
                                           "--fail", "/v1/app/auth/login=401:invalid_credentials",
                                           "--fail", "/v1/app/devices/*/summary=503", "--malformed", "/v1/app/*",
                                           "--drop", "/v1/app/auth/me", "--stall", "*"}
                            << true << 8787 << 5;
    QTest::newRow("no key") << QStringList{"--port", "0"} << false << 0 << 0;
    QTest::newRow("blank key") << QStringList{"--app-key", "  "} << false << 0 << 0;
    // Above 65535, the highest port number. It must be refused, since cutting it down to 16 bits
    // would give 4464.
    QTest::newRow("port too big") << QStringList{"--app-key", "k", "--port", "70000"} << false << 0 << 0;
    QTest::newRow("status not a status") << QStringList{"--app-key", "k", "--fail", "/x=abc"} << false << 0 << 0;
    QTest::newRow("status without path") << QStringList{"--app-key", "k", "--fail", "503"} << false << 0 << 0;
    QTest::newRow("short demo password") << QStringList{"--app-key", "k", "--demo-password", "short"} << false << 0
                                         << 0;
    QTest::newRow("stray argument") << QStringList{"--app-key", "k", "8787"} << false << 0 << 0;
}

void TestDevBackend::commandLine()
{
    QFETCH(QStringList, args);
    QFETCH(bool, ok);
    QFETCH(int, port);
    QFETCH(int, rules);
    QString error;
    // The parser takes the whole argument list, so the program's name is put in front as in a real
    // start.
    const auto parsed = DevBackendCommandLine::parse(QStringList{"kelvora-dev-backend"} + args, &error);
    QCOMPARE(parsed.has_value(), ok);
    if (!ok) {
        // A refusal must come with a message, so that whoever started the program learns why.
        QVERIFY(!error.isEmpty());
        return;
    }
    QCOMPARE(int(parsed->port), port);
    QCOMPARE(parsed->options.faults.rules().size(), rules);
    // These checks are written for the "faults" row, the one row with rules. Another row with
    // rules would have to begin with the same two "--fail" options and latency, or the checks must
    // move into columns.
    if (rules > 0) {
        QCOMPARE(parsed->options.faults.latencyMs(), 250);
        // Rules keep the order of the command line, and "=401:invalid_credentials" is split at the
        // colon into a status and a detail.
        const FaultPlan::Rule first = parsed->options.faults.rules().first();
        QCOMPARE(first.status, 401);
        QCOMPARE(first.detail, "invalid_credentials");
        QVERIFY(FaultPlan::pathMatches(parsed->options.faults.rules()[1].path,
                                       "/v1/app/devices/KV-HUB-0002/summary"));
        QVERIFY(!FaultPlan::pathMatches(parsed->options.faults.rules()[1].path,
                                        "/v1/app/devices/KV-HUB-0002/rwa-summary"));
    }
}

// Runs the built program as a separate process and talks to it over the network. The backend from
// init() takes no part, so m_nam is used directly, as send() would address the wrong server.
void TestDevBackend::programPrintsPortAndServes()
{
    QProcess program;
    program.setProgram(QStringLiteral(KELVORA_DEV_BACKEND_EXECUTABLE));
    program.setArguments({"--port", "0", "--app-key", kAppKey, "--fail", "/v1/app/auth/me=418",
                          "--hub-status", kWorkshop + "=maintenance"});
    program.start();
    QVERIFY(program.waitForStarted());
    // Waits for a whole line, so the port number cannot be read half written. With port 0 this
    // line is how a caller learns where to connect.
    QTRY_VERIFY_WITH_TIMEOUT(program.canReadLine(), kProgramStartMs);
    const QByteArray first = program.readLine().trimmed();
    bool ok = false;
    const int port = first.toInt(&ok);
    QVERIFY2(ok && port > 0, first.constData());
    QByteArray banner;
    // Output arrives in pieces, so each poll appends what has come until the text about password
    // reset appears. The port line was already taken out by readLine().
    QTRY_VERIFY_WITH_TIMEOUT((banner += program.readAllStandardOutput()).contains("Password reset"),
                             kProgramStartMs);
    QVERIFY(banner.contains(kDemo.toUtf8()));
    QVERIFY(banner.contains(kEmpty.toUtf8()));
    QVERIFY(banner.contains(kNew.toUtf8()));

    const QUrl base(QStringLiteral("http://127.0.0.1:%1").arg(port));
    QNetworkRequest login(base.resolved(QUrl("/v1/app/auth/login")));
    login.setRawHeader("x-app-key", kAppKey.toUtf8());
    login.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    QNetworkReply *reply = m_nam->post(login, QJsonDocument(QJsonObject{{"email", kDemo},
                                                                        {"password", kPassword}}).toJson());
    QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 10000);
    // Sign-in works although a fault was given on the command line, because that rule covers a
    // different path.
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    const QString token = QJsonDocument::fromJson(reply->readAll()).object().value("token").toString();
    QVERIFY(!token.isEmpty());
    reply->deleteLater();

    // A hub switch given on its command line is in force, for a hub whose
    // id is one encoded path segment.
    QNetworkRequest hub(base.resolved(QUrl("/v1/app/devices/KV%20HUB%2F3/summary")));
    hub.setRawHeader("x-app-key", kAppKey.toUtf8());
    hub.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    reply = m_nam->get(hub);
    QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 10000);
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    const QJsonObject summary = QJsonDocument::fromJson(reply->readAll()).object();
    // The encoded segment must be decoded after the path is split: splitting first keeps the slash
    // from "%2F" inside the id and does not turn it into another segment.
    QCOMPARE(summary.value("device_id").toString(), kWorkshop);
    QCOMPARE(summary.value("device_status").toString(), "maintenance");
    reply->deleteLater();

    // The fault given on its command line is in force.
    QNetworkRequest me(base.resolved(QUrl("/v1/app/auth/me")));
    me.setRawHeader("x-app-key", kAppKey.toUtf8());
    reply = m_nam->get(me);
    QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 10000);
    // Sent without a bearer token, which would normally be answered with 401. Getting 418 shows
    // that the fault takes effect before the session check.
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 418);
    reply->deleteLater();

    // Asks the program to end, and it must do so within five seconds. If an earlier check returns
    // first, the QProcess destructor kills the program, so no server is left running.
    program.terminate();
    QVERIFY(program.waitForFinished(5000));
}

QTEST_MAIN(TestDevBackend)
#include "tst_dev_backend.moc"
