// The local backend's switches, set while it runs through its admin
// endpoint (and at start by flag), as the console meets them: through
// ApiClient, AuthRepository and DeviceRepository against the backend
// in-process on 127.0.0.1, with its clock in the test's hand.

#include <QtTest>

#include "backend_switches.h"
#include "core/network/api_client.h"
#include "core/network/api_error.h"
#include "core/network/api_exception.h"
#include "dev_backend.h"
#include "dev_backend_command_line.h"
#include "dev_backend_location.h"
#include "models/decoding_error.h"
#include "repositories/auth_repository.h"
#include "repositories/device_repository.h"
#include "support/task_helpers.h"

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

namespace {

// This key goes into the backend's options, into the clients built by client() and into the
// command line of the at-start test, so both ends of a request agree on it. Admin calls identify
// themselves by the x-admin-token header instead.
const QString kAppKey = QStringLiteral("c0ffee00c0ffee00c0ffee00c0ffee00c0ffee00c0ffee00c0ffee00c0ffee00");
const QString kAdminToken = QStringLiteral("switches-admin-token");
const QString kPassword = QStringLiteral("kelvora-demo");
const QString kDemo = QStringLiteral("demo@kelvora.example");
const QString kNew = QStringLiteral("new@kelvora.example");
const QString kHome = QStringLiteral("KV-HUB-0001");
const QString kCabin = QStringLiteral("KV-HUB-0002");
const QString kWorkshop = QStringLiteral("KV HUB/3");
const QString kFresh = QStringLiteral("KV-HUB-0004");
// The receive limit for pathFaults(). The figures in its rows are chosen around it: 200 and 40
// stay below, 800 and 1500 lie above. Changing it means going through those rows again.
constexpr int kShortReceiveMs = 600;

// Runs a task to its end and puts the way it ended into one text, so that a data row can hold the
// expected outcome as a string. A refusal with status 503 becomes "ApiError bad response 503". The
// result itself is dropped, and an exception of any other type passes on to the caller.
template <typename T>
QString outcomeOf(QCoro::Task<T> task)
{
    try {
        awaitTask(std::move(task), 15000);
        return QStringLiteral("ok");
    } catch (const ApiError &e) {
        QString text = QStringLiteral("ApiError ") + ApiError::kindWords(e.kind());
        // Only an error that came with an HTTP answer has a number: a timeout reads "ApiError
        // receive timeout" with nothing after it.
        if (e.statusCode())
            text += QLatin1Char(' ') + QString::number(*e.statusCode());
        return text;
    } catch (const ApiException &e) {
        return QStringLiteral("ApiException ") + e.message();
    } catch (const DecodingError &) {
        return QStringLiteral("DecodingError");
    }
}

// Walks a slash-separated path of keys. A step that is absent or no object yields an empty object
// from toObject(), so the rest of the walk ends in Undefined instead of failing. A key that itself
// contains a slash cannot be reached this way.
QJsonValue at(const QJsonObject &root, const QString &path)
{
    QJsonValue v = root;
    for (const QString &key : path.split(QLatin1Char('/')))
        v = v.toObject().value(key);
    return v;
}

// The control screen's search for one plan detail: depth first, all keys
// of a level before its nested objects, lists not searched.
QJsonValue findDeep(const QJsonObject &object, const QStringList &keys)
{
    // The order of the keys is their rank within one level. A null counts as absent, so with
    // {"kwh": null, "plan": {"planned_kwh": 2}} the search passes over the null and finds 2 one
    // level down.
    for (const QString &key : keys) {
        const QJsonValue v = object.value(key);
        if (!v.isUndefined() && !v.isNull())
            return v;
    }
    // QJsonObject iterates in key order, so of two nested objects that both hold a match, the one
    // whose key sorts first wins. Undefined is the sign for "nothing in this branch" and lets the
    // loop go on.
    for (const QJsonValue &v : object) {
        if (v.isObject()) {
            const QJsonValue found = findDeep(v.toObject(), keys);
            if (!found.isUndefined())
                return found;
        }
    }
    return QJsonValue::Undefined;
}

// One detail of a plan: the name used in failure messages, the spellings findDeep() may find it
// under, best first, and whether the value is read as an ISO time or as a number.
struct Detail
{
    const char *name;
    QStringList keys;
    bool isTime;
};

// The order matters: planDetails() pairs each entry by index with the "where" column of its rows
// and takes entry 0 as the start of the window. A new entry needs a further item in each of those
// rows.
const Detail kDetails[] = {
    {"windowStart", {"window_start_ts", "start_ts", "from_ts", "window_start", "start_at", "startAt"}, true},
    {"windowEnd", {"window_end_ts", "end_ts", "until_ts", "window_end", "end_at", "endAt"}, true},
    {"plannedKwh", {"planned_kwh", "energy_kwh", "recommended_kwh", "kwh", "amount_kwh"}, false},
    {"pricePerKwh", {"price_per_kwh", "grid_price_per_kwh", "price"}, false},
    {"estimatedGain", {"est_gain_kvt", "gain_kvt", "estimated_gain_kvt"}, false},
    {"estimatedCharge", {"est_charge_kvt", "charge_kvt", "estimated_charge_kvt"}, false},
};

// Reads a number that may have been sent as text: 12.5 and "12.5" both give 12.5. Anything else
// gives NaN, which equals no number from the JSON, so the comparison in numbersAsText() fails
// instead of passing on a zero.
double asNumber(const QJsonValue &v)
{
    bool ok = v.isDouble();
    const double d = ok ? v.toDouble() : v.toString().toDouble(&ok);
    return ok ? d : qQNaN();
}

} // namespace

// Qt Test calls init() before and cleanup() after each data row, so a row has a backend of its own
// and no switch leaks into the next. A test sets switches through setSwitches(), moves m_now if
// time has to pass, and reads the effect back through a repository or as raw JSON. Only the files
// in m_files serve the whole run.
class TestDevBackendSwitches : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void everyAccountSignsInAndReadsItsHubs_data();
    void everyAccountSignsInAndReadsItsHubs();
    void newAccountHubHasNeverReported();

    void hubStatus_data();
    void hubStatus();
    void lastSeen_data();
    void lastSeen();
    void consent_data();
    void consent();
    void controlMode_data();
    void controlMode();
    void numbersAsText_data();
    void numbersAsText();
    void planDetails_data();
    void planDetails();
    void discovery_data();
    void discovery();
    void scanningFindsCandidatesAfterItsTime();
    void profile_data();
    void profile();
    void nextAction_data();
    void nextAction();
    void referencePrice_data();
    void referencePrice();
    void balance_data();
    void balance();
    void pathFaults_data();
    void pathFaults();

    void controlRequestIsReflectedInNextSummary();
    void adviceForEachPlanIsAControlTheHubTakes_data();
    void adviceForEachPlanIsAControlTheHubTakes();
    void commandWaitsForAHubThatDoesNotReport();

    void refusedSwitchesChangeNothing_data();
    void refusedSwitchesChangeNothing();
    void resetPutsTheDemoBack();
    void exampleOfEachSwitchWorksAtStartAndWhileRunning_data();
    void exampleOfEachSwitchWorksAtStartAndWhileRunning();
    void everySwitchIsDocumented_data();
    void everySwitchIsDocumented();

private:
    DevBackend::Options options();
    std::shared_ptr<ApiClient> client(const QString &token = {}, int receiveTimeoutMs = ApiClient::kDefaultReceiveTimeoutMs) const;
    DeviceRepository devices(const QString &email = kDemo, int receiveTimeoutMs = ApiClient::kDefaultReceiveTimeoutMs);
    QString signIn(const QString &email);
    // POST /__admin/switches; the outcome as outcomeOf names it.
    QString setSwitches(const QJsonObject &switches, DevBackend *backend = nullptr);
    QJsonObject switchState(DevBackend *backend = nullptr);
    // DELETE on an admin path; the HTTP status.
    int adminDelete(const QString &path);
    DeviceSummary summary(const QString &hub, const QString &email = kDemo);
    QJsonObject rawSummary(const QString &hub);
    QJsonObject rawRwaSummary(const QString &hub);

    // Its clock reads m_now through the test object, so cleanup() ends the backend while that
    // object is still whole.
    std::unique_ptr<DevBackend> m_backend;
    // The time the backend sees, in UTC. Assigning to it lets minutes pass at once. The clients'
    // receive limits do not follow it; they run in real time.
    QDateTime m_now;
    // Tokens by email, good for the current backend only. init() clears them, or signIn() would
    // hand a new backend a token it did not issue.
    QHash<QString, QString> m_tokens;
    QTemporaryDir m_files;
};

void TestDevBackendSwitches::initTestCase()
{
    QVERIFY(m_files.isValid());
    // The documented examples name files under the source tree.
    QVERIFY(QDir::setCurrent(QStringLiteral(KELVORA_SOURCE_DIR)));
    // The QFile is closed, and so flushed, when the lambda returns; the contents are complete on
    // disk before a test names the file in a "body" switch.
    auto write = [this](const char *name, const QByteArray &bytes) {
        QFile f(m_files.filePath(QLatin1String(name)));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    // The status "scripted" is the mark by which pathFaults() recognises this file in an answer.
    // The next file is valid JSON but not an object, which separates a decoding failure from a
    // parsing failure.
    write("summary.json", R"({"device_id":"KV-HUB-0001","device_status":"scripted","kpis":{"events_24h":9}})");
    write("array.json", "[1, 2, 3]");
    write("gateway.html", "<html><body><h1>502 Bad Gateway</h1></body></html>");
    write("words.txt", "upstream said no");
}

DevBackend::Options TestDevBackendSwitches::options()
{
    DevBackend::Options o;
    o.appKey = kAppKey;
    o.adminToken = kAdminToken;
    o.passwordIterations = 1000;
    // The lambda is called anew for each reading of the clock, so a backend already running sees a
    // change of m_now with the next request.
    o.clock = [this] { return m_now; };
    return o;
}

void TestDevBackendSwitches::init()
{
    // A fixed day at half past twelve local time, converted afterwards: the hour of the day is the
    // same in every time zone, while the UTC value differs. At two hours ahead of UTC, m_now is
    // 10:30.
    m_now = QDateTime(QDate(2025, 6, 21), QTime(12, 30), Qt::LocalTime).toUTC();
    m_tokens.clear();
    m_backend = std::make_unique<DevBackend>(options());
    // Port 0 lets the system pick a free one, so parallel runs do not collide. The clients learn
    // the port from baseUrl(), which is why they are built only after this.
    QVERIFY(m_backend->listen(0) != 0);
}

void TestDevBackendSwitches::cleanup()
{
    m_backend.reset();
}

// Builds a new client on each call, bound to the address of the backend running now. Without a
// token it serves for login and logout; the connect limit stays at its default and only the
// receive limit varies.
std::shared_ptr<ApiClient> TestDevBackendSwitches::client(const QString &token, int receiveTimeoutMs) const
{
    return std::make_shared<ApiClient>(kAppKey, m_backend->baseUrl().toString(), token,
                                       ApiClient::kDefaultConnectTimeoutMs, receiveTimeoutMs);
}

// Signs in on first use and returns the kept token afterwards. If the login throws, nothing is
// stored. That first use is a real request, so a fault set beforehand can hit it.
QString TestDevBackendSwitches::signIn(const QString &email)
{
    if (!m_tokens.contains(email))
        m_tokens.insert(email, awaitTask(AuthRepository(client()).login(email, kPassword)).token);
    return m_tokens.value(email);
}

DeviceRepository TestDevBackendSwitches::devices(const QString &email, int receiveTimeoutMs)
{
    return DeviceRepository(client(signIn(email), receiveTimeoutMs));
}

// Goes to the row's own backend unless another is given. A refusal comes back as text and does not
// throw, so the caller has to compare the result with "ok"; otherwise a mistyped switch goes
// unnoticed.
QString TestDevBackendSwitches::setSwitches(const QJsonObject &switches, DevBackend *backend)
{
    const ApiClient admin(QString(), (backend ? backend : m_backend.get())->baseUrl().toString());
    return outcomeOf(admin.post(DevBackend::adminSwitchesPath(), switches,
                                {.headers = {{"x-admin-token", kAdminToken.toUtf8()}}}));
}

// The backend's own account of what is set, with the per-hub values under "hubs" and the path
// rules under "faults". Unlike setSwitches(), it throws if the request fails.
QJsonObject TestDevBackendSwitches::switchState(DevBackend *backend)
{
    const ApiClient admin(QString(), (backend ? backend : m_backend.get())->baseUrl().toString());
    return awaitTask(admin.get(DevBackend::adminSwitchesPath(),
                               {.headers = {{"x-admin-token", kAdminToken.toUtf8()}}}))
        .body.json()
        .toObject();
}

int TestDevBackendSwitches::adminDelete(const QString &path)
{
    QNetworkAccessManager nam;
    QNetworkRequest request(m_backend->baseUrl().resolved(QUrl(path)));
    request.setRawHeader("x-admin-token", kAdminToken.toUtf8());
    QNetworkReply *reply = nam.deleteResource(request);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    // The spy hears only signals sent after its creation, so a reply that has already finished
    // must not be waited for. If no answer comes within five seconds the status attribute is empty
    // and the result is 0, which matches no expected status.
    if (!reply->isFinished())
        finished.wait(5000);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    reply->deleteLater();
    return status;
}

DeviceSummary TestDevBackendSwitches::summary(const QString &hub, const QString &email)
{
    return awaitTask(devices(email).fetchSummary(hub));
}

// The summary before any model has decoded it, for checks on the JSON type of a value, which the
// decoded form need not show.
QJsonObject TestDevBackendSwitches::rawSummary(const QString &hub)
{
    return awaitTask(client(signIn(kDemo))->get(DeviceRepository::devicePath(hub, "summary")))
        .body.json()
        .toObject();
}

// As rawSummary(), for the oracle side. balance() needs it to tell an absent entry from a zero,
// since the decoded summary shows 0 for both.
QJsonObject TestDevBackendSwitches::rawRwaSummary(const QString &hub)
{
    return awaitTask(client(signIn(kDemo))->get(DeviceRepository::devicePath(hub, "rwa-summary")))
        .body.json()
        .toObject();
}

// --- demo data --------------------------------------------------------------

void TestDevBackendSwitches::everyAccountSignsInAndReadsItsHubs_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QStringList>("hubs");
    QTest::addColumn<QString>("defaultHub");
    QTest::newRow("demo") << kDemo << QStringList{kHome, kCabin, kWorkshop} << kHome;
    QTest::newRow("empty") << QStringLiteral("empty@kelvora.example") << QStringList() << QString();
    QTest::newRow("new") << kNew << QStringList{kFresh} << kFresh;
}

void TestDevBackendSwitches::everyAccountSignsInAndReadsItsHubs()
{
    QFETCH(QString, email);
    QFETCH(QStringList, hubs);
    QFETCH(QString, defaultHub);
    // Logs in directly and not through signIn(), because the user record is checked too and
    // signIn() keeps only the token.
    const AuthResult result = awaitTask(AuthRepository(client()).login(email, kPassword));
    QCOMPARE(result.user.devices, hubs);
    QCOMPARE(result.user.defaultDeviceId.value_or(QString()), defaultHub);
    // Each hub answers through its one encoded path segment, as itself.
    const DeviceRepository repo(client(result.token));
    // The third hub's id, "KV HUB/3", is the hard case: sent raw, its slash would split the path
    // into one segment too many and the request would miss the hub.
    for (const QString &hub : hubs) {
        QCOMPARE(outcomeOf(repo.fetchSummary(hub)), "ok");
        QCOMPARE(outcomeOf(repo.fetchRwaSummary(hub)), "ok");
        QCOMPARE(awaitTask(repo.fetchSourceDiscovery(hub)).value("device_id").toString(), hub);
    }
}

void TestDevBackendSwitches::newAccountHubHasNeverReported()
{
    const DeviceRepository repo = devices(kNew);
    const DeviceSummary s = awaitTask(repo.fetchSummary(kFresh));
    // What was never reported must be absent as a whole. An empty object or a zero here would look
    // like data from the hub.
    QCOMPARE(s.lastSeenTs, std::nullopt);
    QCOMPARE(s.latest, std::nullopt);
    QCOMPARE(s.profile, std::nullopt);
    QCOMPARE(s.control, std::nullopt);
    // No answer yet is not the same as a refusal: the entry is missing here, while the cabin hub
    // holds an explicit false.
    QVERIFY(!s.consent.contains("allowed"));
    QVERIFY(!s.ai.contains("ai_advice"));
    QVERIFY(s.traces.isEmpty());
    const QJsonObject discovery = awaitTask(repo.fetchSourceDiscovery(kFresh));
    // Comparing with QJsonValue(false) also demands that the entry exists, since an absent one is
    // Undefined and not equal to false. toBool() would blur the two.
    QCOMPARE(at(discovery, "hub/runtime_ready_for_lan_scan"), QJsonValue(false));
    QVERIFY(discovery.value("discovered_sources").toArray().isEmpty());
    const RwaSummary oracle = awaitTask(repo.fetchRwaSummary(kFresh));
    QCOMPARE(oracle.beneficiaryWallet, std::nullopt);
    QCOMPARE(oracle.nextAction, "set_beneficiary_wallet");
    // The demo account's default hub is still the complete one.
    QCOMPARE(summary(kHome).consent.value("allowed"), QJsonValue(true));
}

// --- per hub ----------------------------------------------------------------

void TestDevBackendSwitches::hubStatus_data()
{
    QTest::addColumn<QString>("hub");
    QTest::addColumn<QString>("value");
    QTest::newRow("offline") << kHome << "offline";
    // The status is passed on letter for letter: neither the capitals here nor the slash and
    // digits in the next row may be altered.
    QTest::newRow("active in capitals") << kHome << "ACTIVE";
    QTest::newRow("any text") << kHome << "firmware update 3/4";
    QTest::newRow("empty") << kHome << "";
    // In a switch the hub id stands as it is. The encoded spelling belongs to URLs and is refused,
    // as refusedSwitchesChangeNothing() shows.
    QTest::newRow("hub id with a blank and a slash") << kWorkshop << "active";
}

void TestDevBackendSwitches::hubStatus()
{
    QFETCH(QString, hub);
    QFETCH(QString, value);
    const QString before = summary(hub).deviceStatus;
    // Guards the test itself: if the demo data already had this status, the comparison after the
    // switch would prove nothing.
    QVERIFY(before != value);
    QCOMPARE(setSwitches({{"hub-status", hub + "=" + value}}), "ok");
    QCOMPARE(summary(hub).deviceStatus, value);
    // The switch is meant for one hub, so a neighbour has to keep its own status.
    QCOMPARE(summary(kCabin).deviceStatus, "active");
}

void TestDevBackendSwitches::lastSeen_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("minAgo");     // -1: not a time
    QTest::addColumn<int>("maxAgo");
    QTest::addColumn<QString>("text");   // with minAgo -1: the text expected, null for none
    QTest::addColumn<bool>("hasLatest");
    // With "now" the hub goes on reporting, and its last report may be some seconds old. Reports
    // come ten seconds apart, so an age of 0 to 9 is right. A plain number fixes the age exactly,
    // hence equal bounds.
    QTest::newRow("now") << "now" << 0 << 9 << QString() << true;
    QTest::newRow("six minutes ago") << "360" << 360 << 360 << QString() << true;
    QTest::newRow("two hours ago") << "7200" << 7200 << 7200 << QString() << true;
    // The prefix "text:" sends the rest as it stands in place of a time.
    QTest::newRow("unparsable") << "text:around noon" << -1 << -1 << "around noon" << true;
    // "absent" takes away only the time and leaves the latest sample; "never" takes away both.
    QTest::newRow("absent") << "absent" << -1 << -1 << QString() << true;
    QTest::newRow("never") << "never" << -1 << -1 << QString() << false;
}

void TestDevBackendSwitches::lastSeen()
{
    QFETCH(QString, value);
    QFETCH(int, minAgo);
    QFETCH(int, maxAgo);
    QFETCH(QString, text);
    QFETCH(bool, hasLatest);
    // The clock must not stand on a report here. At 7 seconds past one, "360" has to mean 360
    // seconds before now; counted from the last report it would come out as 367 and fail.
    m_now = m_now.addSecs(7); // between two of the hub's reports
    QCOMPARE(setSwitches({{"last-seen", kHome + "=" + value}}), "ok");
    const DeviceSummary s = summary(kHome);
    QCOMPARE(s.latest.has_value(), hasLatest);
    if (minAgo >= 0) {
        QVERIFY(s.lastSeenTs);
        const QDateTime seen = QDateTime::fromString(*s.lastSeenTs, Qt::ISODate);
        // Must come before the subtraction: secsTo() returns 0 for an invalid time, and 0 would
        // pass as "now".
        QVERIFY2(seen.isValid(), qPrintable(*s.lastSeenTs));
        const qint64 ago = seen.secsTo(m_now);
        QVERIFY2(ago >= minAgo && ago <= maxAgo, qPrintable(QString::number(ago)));
        // The sample is the one of that report.
        QCOMPARE(s.latest->value("ts").toString(), *s.lastSeenTs);
    } else if (text.isNull()) {
        QCOMPARE(s.lastSeenTs, std::nullopt);
    } else {
        QCOMPARE(s.lastSeenTs, std::optional<QString>(text));
        QVERIFY(!QDateTime::fromString(text, Qt::ISODate).isValid());
    }
    // The sample carries a time of its own, which stays readable even where the hub's last-seen
    // time is absent or unparsable.
    if (hasLatest)
        QVERIFY(QDateTime::fromString(s.latest->value("ts").toString(), Qt::ISODate).isValid());
}

void TestDevBackendSwitches::consent_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QJsonValue>("allowed");   // Undefined: no such entry
    QTest::addColumn<QJsonValue>("aiAllowed");
    QTest::addColumn<bool>("advice");
    QTest::newRow("true") << "true" << QJsonValue(true) << QJsonValue(true) << true;
    QTest::newRow("false") << "false" << QJsonValue(false) << QJsonValue(false) << false;
    QTest::newRow("absent") << "absent" << QJsonValue(QJsonValue::Undefined) << QJsonValue(QJsonValue::Undefined)
                            << false;
    // Here the summary carries the text "true" where a boolean belongs. It must not count as
    // consent, so no advice is expected.
    QTest::newRow("non-boolean") << "text" << QJsonValue("true") << QJsonValue("true") << false;
}

void TestDevBackendSwitches::consent()
{
    QFETCH(QString, value);
    QFETCH(QJsonValue, allowed);
    QFETCH(QJsonValue, aiAllowed);
    QFETCH(bool, advice);
    // The cabin hub starts without consent.
    QCOMPARE(setSwitches({{"consent", kCabin + "=" + value}}), "ok");
    const DeviceSummary s = summary(kCabin);
    QCOMPARE(s.consent.value("allowed"), allowed);
    QCOMPARE(s.ai.value("ai_allowed"), aiAllowed);
    QCOMPARE(s.ai.value("ai_advice").isObject(), advice);
    // Compares two truths: the status is "consent_required" exactly when there is no advice, so
    // neither can appear without its counterpart.
    QCOMPARE(s.ai.value("ai_status").toString() == QLatin1String("consent_required"), !advice);
}

void TestDevBackendSwitches::controlMode_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("autoMode");
    QTest::addColumn<QString>("aiStatus");
    QTest::newRow("manual") << "manual" << false << "manual_override";
    QTest::newRow("auto") << "auto" << true << "optimizing";
}

void TestDevBackendSwitches::controlMode()
{
    QFETCH(QString, value);
    QFETCH(bool, autoMode);
    QFETCH(QString, aiStatus);
    // Start from the other mode, so each row changes something.
    QCOMPARE(setSwitches({{"control-mode", kHome + "=" + (autoMode ? "manual" : "auto")}}), "ok");
    QCOMPARE(setSwitches({{"control-mode", kHome + "=" + value}}), "ok");
    const DeviceSummary s = summary(kHome);
    QCOMPARE(s.control->value("mode").toString(), value);
    QCOMPARE(s.control->value("auto"), QJsonValue(autoMode));
    QCOMPARE(s.ai.value("ai_status").toString(), aiStatus);
    // The hub's own mode, not a command it still has to pick up.
    QVERIFY(!s.control->contains("command_status"));
    const QJsonObject payload = s.latest->value("payload").toObject();
    const QString effective = payload.value("ai_action_effective").toString();
    // In automatic mode the hub carries out what the AI recommends, so the two fields agree. In
    // manual mode set by the switch, with no command naming an intent, the effective action is
    // "normal".
    QCOMPARE(effective, autoMode ? payload.value("ai_action").toString() : QStringLiteral("normal"));
}

void TestDevBackendSwitches::numbersAsText_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<bool>("asText");
    QTest::newRow("on") << QStringList{"on"} << true;
    // Two values for the same hub in one request are taken in order and the last one holds, so the
    // numbers come back as numbers.
    QTest::newRow("on, then off again") << QStringList{"on", "off"} << false;
}

void TestDevBackendSwitches::numbersAsText()
{
    QFETCH(QStringList, values);
    QFETCH(bool, asText);
    // All the "before" values are read ahead of the switch, and the clock stands still in between,
    // so the live figures are the same in both readings and may be compared exactly.
    const QJsonObject before = rawSummary(kHome);
    const QJsonObject oracleBefore = rawRwaSummary(kHome);
    const RwaSummary decodedBefore = awaitTask(devices().fetchRwaSummary(kHome));
    // A JSON object holds each switch name just once, so several values for one switch travel as a
    // list.
    QJsonArray list;
    for (const QString &v : values)
        list.append(kHome + "=" + v);
    QCOMPARE(setSwitches({{"numbers-as-text", list}}), "ok");

    const QJsonObject after = rawSummary(kHome);
    const QJsonObject oracleAfter = rawRwaSummary(kHome);
    // Checks one path in three steps: a number before, the expected type after, the same amount in
    // both. The first step matters, since a mistyped path gives Undefined and has to fail here by
    // name. A power of 1200 must come back as "1200", not rounded or reformatted into another
    // amount.
    auto check = [asText](const QJsonObject &was, const QJsonObject &now, const QString &path) {
        const QJsonValue a = at(was, path), b = at(now, path);
        QVERIFY2(a.isDouble(), qPrintable(path));
        QVERIFY2(asText ? b.isString() : b.isDouble(), qPrintable(path));
        QCOMPARE(asNumber(b), a.toDouble());
    };
    for (const char *path : {"latest/payload/power_w", "latest/payload/pv_w", "latest/payload/export_w",
                             "latest/payload/battery_soc", "latest/payload/kvt_balance",
                             "latest/payload/market/tariff/grid_price_per_kwh", "control/power_frac",
                             "control/plan/planned_kwh", "kpis/events_24h"})
        check(before, after, QLatin1String(path));
    for (const char *path : {"ekwh_balance/display", "reference_price/display", "reference_price/decimals"})
        check(oracleBefore, oracleAfter, QLatin1String(path));
    // The oracle decoders take numeric text: they see the same balance and price.
    const RwaSummary decoded = awaitTask(devices().fetchRwaSummary(kHome));
    QCOMPARE(decoded.ekwhBalance.display, decodedBefore.ekwhBalance.display);
    QCOMPARE(decoded.referencePrice.display, decodedBefore.referencePrice.display);
    // Texts stay texts and times stay times.
    QCOMPARE(at(after, "latest/payload/ai_action"), at(before, "latest/payload/ai_action"));
    // The end of the plan is sent as text with the switch off as well, so the switch has nothing
    // to convert and must leave it alone.
    QCOMPARE(at(after, "control/plan/end_at"), at(before, "control/plan/end_at"));
}

void TestDevBackendSwitches::planDetails_data()
{
    QTest::addColumn<QString>("value");
    // Items follow the order of kDetails. In the complete row the price and the estimated charge
    // stand only in the telemetry payload, the other four under control; the partial row keeps
    // just the end of the window and the planned energy.
    QTest::addColumn<QStringList>("where"); // per detail of kDetails: control, payload or none
    QTest::newRow("complete") << "complete"
                              << QStringList{"control", "control", "control", "payload", "control", "payload"};
    QTest::newRow("partial") << "partial" << QStringList{"none", "control", "control", "none", "none", "none"};
    QTest::newRow("absent") << "absent" << QStringList{"none", "none", "none", "none", "none", "none"};
}

void TestDevBackendSwitches::planDetails()
{
    QFETCH(QString, value);
    QFETCH(QStringList, where);
    // Start from another level, so each row changes something.
    QCOMPARE(setSwitches({{"plan-details", kHome + "=" + (value == "absent" ? "complete" : "absent")}}), "ok");
    QCOMPARE(setSwitches({{"plan-details", kHome + "=" + value}}), "ok");
    const DeviceSummary s = summary(kHome);
    // Without a control object the search runs over an empty one and finds nothing, which counts
    // as "none" or leaves the find to the payload.
    const QJsonObject control = s.control.value_or(QJsonObject());
    const QJsonObject payload = s.latest->value("payload").toObject();
    QDateTime start, end;
    for (int i = 0; i < int(std::size(kDetails)); ++i) {
        const Detail &d = kDetails[i];
        const QJsonValue inControl = findDeep(control, d.keys);
        const QJsonValue inPayload = findDeep(payload, d.keys);
        // Control comes first: a detail present in both places counts as found there, and its
        // value is taken from there too.
        const QString found = !inControl.isUndefined() ? "control" : !inPayload.isUndefined() ? "payload" : "none";
        QVERIFY2(found == where[i], qPrintable(QStringLiteral("%1 found in %2").arg(d.name, found)));
        const QJsonValue v = !inControl.isUndefined() ? inControl : inPayload;
        if (found == QLatin1String("none"))
            continue;
        // Of the entries marked as times, index 0 is the start of the window and the other one its
        // end. A detail that was not found leaves its QDateTime invalid, which switches off the
        // checks after the loop.
        if (d.isTime) {
            const QDateTime t = QDateTime::fromString(v.toString(), Qt::ISODate);
            QVERIFY2(t.isValid(), d.name);
            (i == 0 ? start : end) = t;
        } else {
            QVERIFY2(v.isDouble() && v.toDouble() >= 0, d.name);
        }
    }
    // The window lies ahead of now, and after its start when it has one.
    if (end.isValid())
        QVERIFY(end > m_now);
    // A window may begin at this very moment, but not earlier. In the partial row only the end is
    // known, so this check does not apply.
    if (start.isValid())
        QVERIFY(start < end && start >= m_now);
    // In the payload the details stand nested, not at its own level.
    for (const Detail &d : kDetails) {
        // Tries every spelling, not just the ones in use, so that a detail moved to the top level
        // of the payload under another name is noticed too.
        for (const QString &key : d.keys)
            QVERIFY2(!payload.contains(key), qPrintable(key));
    }
}

void TestDevBackendSwitches::discovery_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("ready");
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("named");
    QTest::addColumn<int>("unnamed");
    QTest::addColumn<QString>("manualReason"); // of the first manual source
    QTest::newRow("not ready") << "not-ready" << false << "awaiting_hub_runtime" << 0 << 0
                               << "hub_runtime_required_for_lan_scan";
    // The number after the colon is the length of the scan in seconds; the clock stands still in
    // this test, so the scan stays open.
    QTest::newRow("scanning") << "scanning:30" << true << "scanning" << 0 << 0 << "local_probe_not_found";
    QTest::newRow("candidates") << "candidates" << true << "candidates_found" << 2 << 0
                                << "manual_selection_available";
    QTest::newRow("no candidates") << "no-candidates" << true << "no_candidates" << 0 << 0
                                   << "local_probe_not_found";
    // The nameless candidate comes on top of the two usual ones: three sources in all, two with a
    // name and one without.
    QTest::newRow("candidate without a name") << "unnamed" << true << "candidates_found" << 2 << 1
                                              << "manual_selection_available";
}

void TestDevBackendSwitches::discovery()
{
    QFETCH(QString, value);
    QFETCH(bool, ready);
    QFETCH(QString, status);
    QFETCH(int, named);
    QFETCH(int, unnamed);
    QFETCH(QString, manualReason);
    QCOMPARE(setSwitches({{"discovery", kHome + "=" + value}}), "ok");
    const QJsonObject d = awaitTask(devices().fetchSourceDiscovery(kHome));
    QCOMPARE(at(d, "hub/runtime_ready_for_lan_scan"), QJsonValue(ready));
    QCOMPARE(d.value("status").toString(), status);
    int withName = 0, withoutName = 0;
    for (const QJsonValue &source : d.value("discovered_sources").toArray()) {
        const QJsonObject o = source.toObject();
        // Type, id and connector settings are required of each candidate, the nameless one
        // included. Only the display name may be absent.
        QVERIFY(!o.value("source_type").toString().isEmpty());
        QVERIFY(!o.value("source_id").toString().isEmpty());
        QVERIFY(o.value("connector_config").isObject());
        // Counts by whether the entry exists, so an empty display name would count as named and
        // upset the totals.
        ++(o.contains("display_name") ? withName : withoutName);
    }
    QCOMPARE(withName, named);
    QCOMPARE(withoutName, unnamed);
    // The manual sources are offered in every state of the discovery; the state shows only in the
    // reason given with them.
    QCOMPARE(d.value("manual_sources").toArray().size(), 6);
    QCOMPARE(at(d.value("manual_sources").toArray().first().toObject(), "reason").toString(), manualReason);
}

void TestDevBackendSwitches::scanningFindsCandidatesAfterItsTime()
{
    const DeviceRepository repo = devices();
    QCOMPARE(setSwitches({{"discovery", kCabin + "=scanning:30"}}), "ok");
    // One second before the end the scan has to be still running. With the next second the full 30
    // are reached and the candidates must be there, so the limit itself counts as finished.
    m_now = m_now.addSecs(29);
    QJsonObject d = awaitTask(repo.fetchSourceDiscovery(kCabin));
    QCOMPARE(d.value("status").toString(), "scanning");
    QVERIFY(d.value("discovered_sources").toArray().isEmpty());
    m_now = m_now.addSecs(1);
    d = awaitTask(repo.fetchSourceDiscovery(kCabin));
    QCOMPARE(d.value("status").toString(), "candidates_found");
    const QJsonArray found = d.value("discovered_sources").toArray();
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.first().toObject().value("source_type").toString(), "solaredge");
    // Setting it again starts a new scan.
    QCOMPARE(setSwitches({{"discovery", kCabin + "=scanning:30"}}), "ok");
    // The clock stands 30 seconds after the first scan began. Had the old start been kept, the
    // candidates would be back at once, so "scanning" proves that the count runs from the second
    // setting.
    QCOMPARE(awaitTask(repo.fetchSourceDiscovery(kCabin)).value("status").toString(), "scanning");
}

void TestDevBackendSwitches::profile_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("connectorType");  // null: no profile
    QTest::addColumn<QString>("sourceType");     // null: no connector config
    QTest::addColumn<bool>("lanDetails");        // endpoint, region and fallback
    QTest::newRow("none") << "none" << QString() << QString() << false;
    QTest::newRow("LAN source") << "lan" << "Bluetooth (Universal)" << "fronius" << true;
    QTest::newRow("legacy connector type only") << "legacy" << "SMA" << QString() << false;
    // The connector type is the same as for the LAN source; only the source type in the connector
    // settings tells the two apart.
    QTest::newRow("custom source type") << "custom" << "Bluetooth (Universal)" << "victron_gx" << false;
}

void TestDevBackendSwitches::profile()
{
    QFETCH(QString, value);
    QFETCH(QString, connectorType);
    QFETCH(QString, sourceType);
    QFETCH(bool, lanDetails);
    QCOMPARE(setSwitches({{"profile", kHome + "=" + value}}), "ok");
    const DeviceSummary s = summary(kHome);
    QCOMPARE(s.profile.has_value(), !connectorType.isNull());
    // The row "none" ends here, as there is no profile left to look into.
    if (!s.profile)
        return;
    QCOMPARE(s.profile->value("connector_type").toString(), connectorType);
    QCOMPARE(s.profile->contains("connector_config"), !sourceType.isNull());
    // Without connector settings this is an empty object, and the lookups below yield empty texts,
    // which is what the legacy row expects.
    const QJsonObject config = s.profile->value("connector_config").toObject();
    QCOMPARE(config.value("source_connector_type").toString(), sourceType);
    for (const char *key : {"endpoint", "region"})
        QCOMPARE(!config.value(QLatin1String(key)).toString().isEmpty(), lanDetails);
    // Asks whether the entry is a boolean at all, not which one: false would be a legitimate
    // setting, and an absent entry fails isBool().
    QCOMPARE(config.value("fallback").isBool(), lanDetails);
    if (lanDetails)
        QCOMPARE(QUrl(config.value("endpoint").toString()).host(), "relay.kelvora.example");
}

void TestDevBackendSwitches::nextAction_data()
{
    QTest::addColumn<QString>("hub");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("nextAction");
    QTest::addColumn<bool>("wallet");
    QTest::addColumn<bool>("registered");
    QTest::addColumn<bool>("priceSet");
    // The actions form a sequence of wallet, registration and price, and naming one implies that
    // those before it are done. "register_device_on_oracle" therefore has a wallet but neither
    // registration nor price.
    QTest::newRow("set wallet") << kHome << "set_beneficiary_wallet" << "set_beneficiary_wallet" << false << false << false;
    QTest::newRow("register") << kHome << "register_device_on_oracle" << "register_device_on_oracle" << true << false << false;
    QTest::newRow("set price") << kHome << "set_reference_price" << "set_reference_price" << true << true << false;
    QTest::newRow("ready, on a hub not set up") << kCabin << "ready" << "ready" << true << true << true;
    // A value outside the known steps is passed on unchanged, here with a capital letter, and the
    // rest of the summary looks as if everything were done.
    QTest::newRow("unknown value") << kHome << "Ready" << "Ready" << true << true << true;
    // "live" gives the answer back to the hub's own state, and the cabin hub stands at the first
    // step.
    QTest::newRow("live") << kCabin << "live" << "set_beneficiary_wallet" << false << false << false;
}

void TestDevBackendSwitches::nextAction()
{
    QFETCH(QString, hub);
    QFETCH(QString, value);
    QFETCH(QString, nextAction);
    QFETCH(bool, wallet);
    QFETCH(bool, registered);
    QFETCH(bool, priceSet);
    QCOMPARE(setSwitches({{"next-action", hub + "=" + value}}), "ok");
    const RwaSummary o = awaitTask(devices().fetchRwaSummary(hub));
    QCOMPARE(o.nextAction, nextAction);
    QCOMPARE(o.beneficiaryWallet.has_value(), wallet);
    QCOMPARE(o.oracleRegistered, registered);
    QCOMPARE(o.oracleActive, registered);
    QCOMPARE(o.referencePrice.isSet, priceSet);
    // Readiness is not a separate setting: it must follow from the three steps, whatever text the
    // next action carries.
    QCOMPARE(o.oracleReady, wallet && registered && priceSet);
    // The oracle's record must be empty until the hub is registered and filled from then on.
    QCOMPARE(o.oracle.isEmpty(), !registered);
}

void TestDevBackendSwitches::referencePrice_data()
{
    QTest::addColumn<QString>("hub");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("isSet");
    QTest::newRow("unset on a ready hub") << kHome << "unset" << false;
    QTest::newRow("set on a new hub") << kCabin << "set" << true;
    // "live" drops the fixed setting and shows what the hub itself has: a price on the home hub,
    // none yet on the cabin hub.
    QTest::newRow("live, set") << kHome << "live" << true;
    QTest::newRow("live, not yet") << kCabin << "live" << false;
}

void TestDevBackendSwitches::referencePrice()
{
    QFETCH(QString, hub);
    QFETCH(QString, value);
    QFETCH(bool, isSet);
    // Start from the opposite, so each row changes something.
    QCOMPARE(setSwitches({{"reference-price", hub + "=" + (isSet ? "unset" : "set")}}), "ok");
    QCOMPARE(setSwitches({{"reference-price", hub + "=" + value}}), "ok");
    const RwaSummary o = awaitTask(devices().fetchRwaSummary(hub));
    QCOMPARE(o.referencePrice.isSet, isSet);
    // Without a price the displayed amount has to be absent. A 0 would read as a price of nothing.
    QCOMPARE(o.referencePrice.display.has_value(), isSet);
    // Only this direction is checked. A price alone does not make a hub ready, because the wallet
    // and the registration count as well.
    if (!isSet)
        QVERIFY(!o.oracleReady);
}

void TestDevBackendSwitches::balance_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("present");
    QTest::addColumn<double>("display"); // < 0: more than nothing
    QTest::newRow("absent") << "absent" << false << 0.0;
    QTest::newRow("fixed amount") << "12.5" << true << 12.5;
    QTest::newRow("nothing earned") << "0" << true << 0.0;
    QTest::newRow("live") << "live" << true << -1.0;
}

void TestDevBackendSwitches::balance()
{
    QFETCH(QString, value);
    QFETCH(bool, present);
    QFETCH(double, display);
    // Starting from "absent" means that "live" has something to lift and an amount something to
    // replace.
    QCOMPARE(setSwitches({{"balance", kHome + "=absent"}}), "ok");
    QCOMPARE(setSwitches({{"balance", kHome + "=" + value}}), "ok");
    // Looks at the raw answer because the decoded one has a balance either way: "absent" and "0"
    // both show 0 there with the symbol eKWH.
    QCOMPARE(rawRwaSummary(kHome).contains("ekwh_balance"), present);
    const RwaSummary o = awaitTask(devices().fetchRwaSummary(kHome));
    QCOMPARE(o.ekwhBalance.symbol, "eKWH");
    if (display < 0)
        QVERIFY(o.ekwhBalance.display > 0);
    else
        QCOMPARE(o.ekwhBalance.display, display);
}

// --- faults per path ----------------------------------------------------------

void TestDevBackendSwitches::pathFaults_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");     // %1: the folder of the test's files
    QTest::addColumn<QString>("call");      // summary, rwa or logout
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QString>("rwaOutcome"); // the oracle summary meanwhile
    // The star stands for the hub. The two patterns do not overlap: a rule for the summary leaves
    // the oracle summary untouched, which the last column confirms.
    const QString summary = QStringLiteral("/v1/app/devices/*/summary");
    const QString rwa = QStringLiteral("/v1/app/devices/*/rwa-summary");
    // 1500 ms lies beyond the limit of 600, while the 200 in the next row fit in. Both rows use
    // the same switch, so the client's limit alone decides.
    QTest::newRow("delay past the limit") << "delay" << summary + "=1500" << "summary"
                                          << "ApiError receive timeout" << "ok";
    QTest::newRow("delay within the limit") << "delay" << summary + "=200" << "summary" << "ok" << "ok";
    QTest::newRow("status") << "fail" << summary + "=503" << "summary" << "ApiError bad response 503" << "ok";
    QTest::newRow("scripted JSON body") << "body" << summary + "=%1/summary.json" << "summary" << "ok" << "ok";
    QTest::newRow("scripted JSON that is no object") << "body" << summary + "=%1/array.json" << "summary"
                                                     << "DecodingError" << "ok";
    // A number and a colon ahead of the file name set the status. Without them the file is sent
    // with 200, as the row with plain text shows.
    QTest::newRow("scripted page with a status") << "body" << rwa + "=502:%1/gateway.html" << "rwa"
                                                 << "ApiError bad response 502" << "ApiError bad response 502";
    QTest::newRow("scripted text at 200") << "body" << rwa + "=%1/words.txt" << "rwa" << "DecodingError"
                                          << "DecodingError";
    QTest::newRow("trickle slower than the limit") << "trickle" << rwa + "=800" << "rwa"
                                                   << "ApiError receive timeout" << "ApiError receive timeout";
    QTest::newRow("trickle within the limit") << "trickle" << "/v1/app/auth/logout=40" << "logout" << "ok" << "ok";
    // The size applies in both directions. At 300000 bytes the answer is longer than usual and
    // still reads as JSON; at 100 it breaks off in the middle and no longer decodes.
    QTest::newRow("large body") << "body-size" << summary + "=300000" << "summary" << "ok" << "ok";
    QTest::newRow("body cut short") << "body-size" << summary + "=100" << "summary" << "DecodingError" << "ok";
    // This switch and the two after it take a bare path, because there is nothing to measure out.
    QTest::newRow("malformed") << "malformed" << summary << "summary" << "DecodingError" << "ok";
    QTest::newRow("drop") << "drop" << summary << "summary" << "ApiError connection error" << "ok";
    QTest::newRow("stall") << "stall" << summary << "summary" << "ApiError receive timeout" << "ok";
    // Takes only a number and no path, so the oracle summary runs into the limit as well.
    QTest::newRow("latency for all") << "latency-ms" << "1500" << "summary" << "ApiError receive timeout"
                                     << "ApiError receive timeout";
}

void TestDevBackendSwitches::pathFaults()
{
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(QString, call);
    QFETCH(QString, outcome);
    QFETCH(QString, rwaOutcome);
    // Signs the demo account in before the fault is set. Afterwards the general latency would also
    // slow the login, and the row would measure something else.
    const DeviceRepository repo = devices(kDemo, kShortReceiveMs);
    // The folder is known only at run time. arg() is called only where there is a placeholder,
    // since Qt prints a warning for a text without one.
    if (value.contains(QLatin1String("%1")))
        value = value.arg(m_files.path());
    QCOMPARE(setSwitches({{name, value}}), "ok");

    if (call == QLatin1String("summary"))
        QCOMPARE(outcomeOf(repo.fetchSummary(kHome)), outcome);
    else if (call == QLatin1String("rwa"))
        QCOMPARE(outcomeOf(repo.fetchRwaSummary(kHome)), outcome);
    else
        QCOMPARE(outcomeOf(AuthRepository(client({}, kShortReceiveMs)).logout(signIn(kNew))), outcome);
    // Asks about another hub on the oracle path. It shows that a rule for one path spares the
    // other, and that a rule with a star reaches more than one hub.
    QCOMPARE(outcomeOf(repo.fetchRwaSummary(kCabin)), rwaOutcome);

    // "ok" alone would also fit the backend's normal answer; the status from the file proves that
    // the scripted one was sent.
    if (name == QLatin1String("body") && outcome == QLatin1String("ok"))
        QCOMPARE(awaitTask(repo.fetchSummary(kHome)).deviceStatus, "scripted");
    if (name == QLatin1String("body") && rwaOutcome.contains(QLatin1String("502"))) {
        const auto error = errorOf<ApiError>(repo.fetchRwaSummary(kHome));
        // The page is no JSON, so the error must keep it as text for a caller who wants to show or
        // log it.
        QVERIFY(error && error->responseBody().isText());
        QVERIFY(error->responseBody().text().contains(QLatin1String("Bad Gateway")));
    }
    if (name == QLatin1String("body-size") && outcome == QLatin1String("ok")) {
        // Goes through the client itself, with the default receive limit, because the repository
        // does not hand out headers.
        const ApiResponse r =
            awaitTask(client(signIn(kDemo))->get(DeviceRepository::devicePath(kHome, "summary")));
        QCOMPARE(r.header("Content-Length"), QByteArray("300000"));
        QCOMPARE(r.body.json().toObject().value("device_id").toString(), kHome);
    }
    // Clearing the faults brings the answers back.
    QCOMPARE(adminDelete(DevBackend::adminFaultsPath()), 200);
    // Uses the same repository with its 600 ms limit, so a delay or a stall left in place would
    // show up as another timeout.
    QCOMPARE(outcomeOf(repo.fetchSummary(kHome)), "ok");
}

// --- commands -----------------------------------------------------------------

void TestDevBackendSwitches::controlRequestIsReflectedInNextSummary()
{
    // The course in seconds from the start: command at 4, report at 10, second command at 12,
    // report at 20. Each command is sent between two reports, so that both the waiting and the
    // applied state can be seen.
    const DeviceRepository repo = devices();
    m_now = m_now.addSecs(4); // the hub reported four seconds ago
    const DeviceSummary before = awaitTask(repo.fetchSummary(kHome));
    QCOMPARE(before.control->value("mode").toString(), "auto");
    const QString actionBefore = at(*before.latest, "payload/ai_action_effective").toString();
    // The AI never recommends holding, so the command is seen to take over.
    QVERIFY(actionBefore != QLatin1String("hold"));

    // The control screen's manual confirmation.
    awaitTask(repo.setControl(kHome, QJsonObject{{"requested_at", "2025-06-21T10:30:04.000Z"},
                                                 {"source", "mobile_app"},
                                                 {"auto", false},
                                                 {"intent", "hold"},
                                                 {"power_frac", 0.35}}));
    // The command shows under control at once, though the hub has not picked it up. Only
    // "command_status" tells a wish from a fact.
    const DeviceSummary pending = awaitTask(repo.fetchSummary(kHome));
    QCOMPARE(pending.control->value("mode").toString(), "manual");
    QCOMPARE(pending.control->value("auto"), QJsonValue(false));
    QCOMPARE(pending.control->value("intent").toString(), "hold");
    QCOMPARE(pending.control->value("power_frac").toDouble(), 0.35);
    QCOMPARE(pending.control->value("command_status").toString(), "pending");
    // The entry has to be there and hold null: isNull() is false for an absent one.
    QVERIFY(pending.control->value("command_applied_at").isNull());
    // The hub has not reported since: its telemetry still shows the old action.
    QCOMPARE(at(*pending.latest, "payload/ai_action_effective").toString(), actionBefore);

    m_now = m_now.addSecs(6); // the hub's next report
    const DeviceSummary applied = awaitTask(repo.fetchSummary(kHome));
    QCOMPARE(applied.control->value("command_status").toString(), "applied");
    // The time of application is that of the report that picked the command up, six seconds after
    // it was sent.
    QCOMPARE(QDateTime::fromString(applied.control->value("command_applied_at").toString(), Qt::ISODate), m_now);
    QCOMPARE(at(*applied.latest, "payload/ai_action_effective").toString(), "hold");
    QCOMPARE(at(*applied.control, "plan/intent").toString(), "hold");
    QCOMPARE(applied.ai.value("ai_status").toString(), "manual_override");

    // Switching automatic mode back on: the AI's own action returns.
    m_now = m_now.addSecs(2);
    awaitTask(repo.setControl(kHome, QJsonObject{{"source", "mobile_app"}, {"mode", "auto"}, {"auto", true}}));
    QCOMPARE(awaitTask(repo.fetchSummary(kHome)).control->value("command_status").toString(), "pending");
    m_now = m_now.addSecs(8);
    const DeviceSummary automatic = awaitTask(repo.fetchSummary(kHome));
    QCOMPARE(automatic.control->value("mode").toString(), "auto");
    QCOMPARE(automatic.control->value("command_status").toString(), "applied");
    // Compares the two fields with each other and not with a fixed action, since what the AI
    // recommends may differ from the first reading.
    QCOMPARE(at(*automatic.latest, "payload/ai_action_effective"), at(*automatic.latest, "payload/ai_action"));
    QCOMPARE(automatic.ai.value("ai_status").toString(), "optimizing");
}

void TestDevBackendSwitches::adviceForEachPlanIsAControlTheHubTakes_data()
{
    QTest::addColumn<QString>("plan");
    for (const char *plan : {"sell", "store", "shift", "hold"})
        QTest::newRow(plan) << QString::fromLatin1(plan);
}

void TestDevBackendSwitches::adviceForEachPlanIsAControlTheHubTakes()
{
    QFETCH(QString, plan);
    const DeviceRepository repo = devices();
    const DeviceSummary s = awaitTask(repo.fetchSummary(kHome));
    // The advice for each plan is sent back unchanged as a control request, so its fields have to
    // be ones that the control endpoint understands.
    const QJsonValue advice = at(s.ai, "ai_advice_by_plan/" + plan);
    QVERIFY(advice.isObject());
    // What a recommendation screen sends when it applies this advice.
    awaitTask(repo.setControl(kHome, advice.toObject()));
    // The clock has not moved: it still stands on the moment of a report, so the command takes
    // effect without a wait, unlike the one sent four seconds after a report.
    const DeviceSummary after = awaitTask(repo.fetchSummary(kHome));
    QCOMPARE(after.control->value("applied_action").toString(), plan);
    QCOMPARE(at(*after.latest, "payload/ai_action_effective").toString(), plan);
    // Following advice keeps the hub in automatic mode; the manual confirmation in
    // controlRequestIsReflectedInNextSummary() switches it to manual.
    QCOMPARE(after.control->value("mode").toString(), "auto");
}

void TestDevBackendSwitches::commandWaitsForAHubThatDoesNotReport()
{
    // KV HUB/3 last reported two hours ago; the new account's hub never has.
    const DeviceRepository demo = devices();
    awaitTask(demo.setControl(kWorkshop, QJsonObject{{"auto", false}, {"intent", "store"}, {"power_frac", 0.5}}));
    // A hub that reports would have picked the command up several times over in a minute, so
    // "pending" here comes from the silence and not from too short a wait.
    m_now = m_now.addSecs(60);
    const DeviceSummary workshop = awaitTask(demo.fetchSummary(kWorkshop));
    QCOMPARE(workshop.control->value("intent").toString(), "store");
    QCOMPARE(workshop.control->value("command_status").toString(), "pending");
    QCOMPARE(at(*workshop.latest, "payload/ai_action_effective").toString(), "hold");

    const DeviceRepository fresh = devices(kNew);
    // The hub has no control object at all until the first command creates one.
    QCOMPARE(awaitTask(fresh.fetchSummary(kFresh)).control, std::nullopt);
    awaitTask(fresh.setControl(kFresh, QJsonObject{{"mode", "manual"}, {"auto", false}}));
    const DeviceSummary s = awaitTask(fresh.fetchSummary(kFresh));
    QVERIFY(s.control);
    QCOMPARE(s.control->value("mode").toString(), "manual");
    QCOMPARE(s.control->value("command_status").toString(), "pending");
    QCOMPARE(s.latest, std::nullopt);
    // Its first report picks the command up.
    QCOMPARE(setSwitches({{"last-seen", kFresh + "=now"}}), "ok");
    // Setting "last-seen" to "now" makes the hub report, and the waiting command is applied
    // without being sent again.
    const DeviceSummary reported = awaitTask(fresh.fetchSummary(kFresh));
    QCOMPARE(reported.control->value("command_status").toString(), "applied");
    QVERIFY(reported.latest);
}

// --- the admin endpoint and the flags -----------------------------------------

void TestDevBackendSwitches::refusedSwitchesChangeNothing_data()
{
    QTest::addColumn<QJsonObject>("switches");
    QTest::addColumn<QString>("detail"); // inside the refusal's "detail"
    QTest::newRow("unknown switch") << QJsonObject{{"warp-speed", "KV-HUB-0001=on"}} << "unknown switch";
    QTest::newRow("unknown hub") << QJsonObject{{"hub-status", "KV-HUB-0009=offline"}} << "KV-HUB-0009";
    QTest::newRow("no hub") << QJsonObject{{"hub-status", "offline"}} << "HUB=VALUE";
    // The percent-encoded spelling is not decoded: an id in this form fails as a malformed value,
    // before any hub is looked up.
    QTest::newRow("hub of another shape") << QJsonObject{{"hub-status", "KV%20HUB%2F3=offline"}} << "HUB=VALUE";
    QTest::newRow("value it does not take") << QJsonObject{{"consent", "KV-HUB-0001=maybe"}} << "maybe";
    QTest::newRow("scan without seconds") << QJsonObject{{"discovery", "KV-HUB-0001=scanning"}} << "scanning";
    // The amount has to be given as text in the form HUB=VALUE; a bare JSON number names no hub.
    QTest::newRow("value not a text") << QJsonObject{{"balance", 12}} << "balance";
    QTest::newRow("missing file") << QJsonObject{{"body", "/v1/*=/no/such/file.json"}} << "/no/such/file.json";
    // Keys are taken in name order: the good one comes first.
    QTest::newRow("one bad after a good one")
        << QJsonObject{{"fail", "/v1/app/devices/*/summary=503"}, {"hub-status", "KV-HUB-0001=idle"},
                       {"last-seen", "KV-HUB-0001=yesterday"}}
        << "yesterday";
}

void TestDevBackendSwitches::refusedSwitchesChangeNothing()
{
    QFETCH(QJsonObject, switches);
    QFETCH(QString, detail);
    // The whole state is kept for comparison, so a request taken in part is noticed. In the last
    // row the fault and the status would each be accepted alone, yet "yesterday" must hold back
    // both.
    const QJsonObject stateBefore = switchState();
    const ApiClient admin(QString(), m_backend->baseUrl().toString());
    const auto error = errorOf<ApiError>(admin.post(DevBackend::adminSwitchesPath(), switches,
                                                    {.headers = {{"x-admin-token", kAdminToken.toUtf8()}}}));
    QVERIFY(error);
    QCOMPARE(error->statusCode(), std::optional<int>(422));
    const QString said = error->responseBody().json().toObject().value("detail").toString();
    QVERIFY2(said.contains(detail), qPrintable(said));
    QCOMPARE(switchState(), stateBefore);
    QCOMPARE(summary(kHome).deviceStatus, "active");
    // Looks at the effect as well as the reported state: a 503 rule that had slipped in would show
    // here.
    QCOMPARE(outcomeOf(devices().fetchSummary(kHome)), "ok");
    // Without the admin token nothing is taken.
    const auto refused = errorOf<ApiError>(admin.post(DevBackend::adminSwitchesPath(),
                                                      QJsonObject{{"hub-status", kHome + "=offline"}}));
    QVERIFY(refused);
    // 401 and not 422: the switch is valid this time, and only the token is lacking.
    QCOMPARE(refused->statusCode(), std::optional<int>(401));
    QCOMPARE(summary(kHome).deviceStatus, "active");
}

void TestDevBackendSwitches::resetPutsTheDemoBack()
{
    QCOMPARE(setSwitches({{"hub-status", kHome + "=offline"}, {"fail", "/v1/app/devices/*/rwa-summary=500"}}), "ok");
    // This change comes through the app's ordinary interface and not through a switch. The reset
    // has to undo it as well, back to the cabin hub's initial refusal.
    awaitTask(devices().setConsent(kCabin, true, "user_opt_in"));
    QCOMPARE(adminDelete(DevBackend::adminSwitchesPath()), 200);
    // Reads with the token obtained before the reset, so the reset must leave sessions valid.
    QCOMPARE(summary(kHome).deviceStatus, "active");
    QCOMPARE(summary(kCabin).consent.value("allowed"), QJsonValue(false));
    QCOMPARE(outcomeOf(devices().fetchRwaSummary(kHome)), "ok");
}

void TestDevBackendSwitches::exampleOfEachSwitchWorksAtStartAndWhileRunning_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("example");
    // The rows come from the backend's own list, so a new switch is tested without a change here.
    // Its example must work as it stands and must differ from the initial state.
    for (const backend_switches::Spec &spec : backend_switches::all())
        QTest::newRow(qPrintable(spec.name)) << spec.name << spec.example;
}

void TestDevBackendSwitches::exampleOfEachSwitchWorksAtStartAndWhileRunning()
{
    QFETCH(QString, name);
    QFETCH(QString, example);
    // find() is dereferenced unchecked, which holds because the name comes from the same list.
    const bool perHub = backend_switches::find(name)->target == backend_switches::Target::Hub;
    const qsizetype eq = example.indexOf(QLatin1Char('='));
    // Tells whether the state shows the example in effect. A hub switch must show the text after
    // the first "=", the latency its number, and any other fault exactly one rule. The hub id goes
    // through at(), so an example must not use an id with a slash.
    auto shows = [&](const QJsonObject &state) {
        if (perHub)
            return at(state.value("hubs").toObject(), example.left(eq) + "/" + name).toString() == example.mid(eq + 1);
        const QJsonObject faults = state.value("faults").toObject();
        return name == QLatin1String("latency-ms")
                   ? faults.value("latency_ms").toInt() == example.toInt()
                   : faults.value("rules").toArray().size() == 1;
    };
    // Must be false at first, or the two checks below would pass without the switch having done
    // anything.
    QVERIFY(!shows(switchState()));

    // At start, by flag.
    QString error;
    // The first item stands for the program name, as in a real argument list.
    const auto parsed = DevBackendCommandLine::parse({"kelvora-dev-backend", "--app-key", kAppKey, "--admin-token",
                                                      kAdminToken, "--" + name, example},
                                                     &error);
    QVERIFY2(parsed, qPrintable(error));
    // The parsed options are kept, with just the iterations and the clock replaced, so this second
    // backend lives in the same test time as the first.
    DevBackend::Options started = parsed->options;
    started.passwordIterations = 1000;
    started.clock = [this] { return m_now; };
    // Runs beside m_backend on a port of its own. Its flags do not touch the other one, which
    // still has to take the same example by request.
    DevBackend atStart(started);
    QVERIFY(atStart.listen(0) != 0);
    QVERIFY(shows(switchState(&atStart)));

    // While running, through the admin endpoint.
    QCOMPARE(setSwitches({{name, example}}), "ok");
    QVERIFY(shows(switchState()));
}

void TestDevBackendSwitches::everySwitchIsDocumented_data()
{
    // Shares the rows of the test above, so a switch on the list is checked for its documentation
    // too.
    exampleOfEachSwitchWorksAtStartAndWhileRunning_data();
}

void TestDevBackendSwitches::everySwitchIsDocumented()
{
    QFETCH(QString, name);
    QFETCH(QString, example);
    const QString help = DevBackendCommandLine::helpText();
    // The help must give the example in exactly this form; a changed wording or spacing in the
    // help text fails here.
    QVERIFY2(help.contains(QStringLiteral("Example: --%1 %2").arg(name, example)), qPrintable(name));
    QFile readme(QStringLiteral(KELVORA_SOURCE_DIR "/README.md"));
    QVERIFY(readme.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(readme.readAll());
    // The space after the name is needed: without it "--body" would be found inside "--body-size"
    // and an undocumented switch would pass.
    QVERIFY2(text.contains(QStringLiteral("--%1 ").arg(name)), qPrintable(name));
    QVERIFY2(text.contains(example), qPrintable(example));
}

// Supplies main() with the application object whose event loop the network calls need. The class
// with Q_OBJECT is defined in this .cpp, so its moc output has to be included after it.
QTEST_MAIN(TestDevBackendSwitches)
#include "tst_dev_backend_switches.moc"
