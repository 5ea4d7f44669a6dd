// The local backend's demo data and per-hub switches, set while it runs
// through its admin endpoint, as the console meets them: through ApiClient,
// AuthRepository and DeviceRepository against the backend in-process on
// 127.0.0.1, with its clock in the test's hand. Also: control requests as
// the next summaries show them.

#include <QtTest>

#include "repositories/auth_repository.h"
#include "support/dev_backend_fixture.h"

#include <QJsonArray>

namespace {

const QString kDemo = QStringLiteral("demo@kelvora.example");
const QString kNew = QStringLiteral("new@kelvora.example");
const QString kHome = QStringLiteral("KV-HUB-0001");
const QString kCabin = QStringLiteral("KV-HUB-0002");
// The blank and the slash are deliberate: unless the id is encoded as one path segment, the slash
// would split it in two and the request would go elsewhere.
const QString kWorkshop = QStringLiteral("KV HUB/3");
const QString kFresh = QStringLiteral("KV-HUB-0004");

// The control screen's search for one plan detail: depth first, all keys
// of a level before its nested objects, lists not searched.
QJsonValue findDeep(const QJsonObject &object, const QStringList &keys)
{
    // The order of the keys is their rank: within one level an earlier name wins over a later one.
    // A null counts as missing, so the search goes on past it.
    for (const QString &key : keys) {
        const QJsonValue v = object.value(key);
        if (!v.isUndefined() && !v.isNull())
            return v;
    }
    // For price_per_kwh and its variants in the telemetry, the top level has none of them, so the
    // search goes down through market and tariff and returns grid_price_per_kwh. The first nested
    // object with a match ends the search.
    for (const QJsonValue &v : object) {
        if (v.isObject()) {
            const QJsonValue found = findDeep(v.toObject(), keys);
            if (!found.isUndefined())
                return found;
        }
    }
    return QJsonValue::Undefined;
}

// One plan detail with the names it may go by, the preferred one first, and whether its value is a
// time or a number.
struct Detail
{
    const char *name;
    QStringList keys;
    bool isTime;
};

// The order matters twice: the "where" lists in planDetails_data follow it position by position,
// and planDetails() takes entry 0 as the start of the window and entry 1 as its end.
const Detail kDetails[] = {
    {"windowStart", {"window_start_ts", "start_ts", "from_ts", "window_start", "start_at", "startAt"}, true},
    {"windowEnd", {"window_end_ts", "end_ts", "until_ts", "window_end", "end_at", "endAt"}, true},
    {"plannedKwh", {"planned_kwh", "energy_kwh", "recommended_kwh", "kwh", "amount_kwh"}, false},
    {"pricePerKwh", {"price_per_kwh", "grid_price_per_kwh", "price"}, false},
    {"estimatedGain", {"est_gain_kvt", "gain_kvt", "estimated_gain_kvt"}, false},
    {"estimatedCharge", {"est_charge_kvt", "charge_kvt", "estimated_charge_kvt"}, false},
};

// Reads a number in either form: 0.3 and "0.3" both give 0.3. Anything else, such as null or a
// word, gives NaN, which does not compare equal to a real number and so fails the check.
double asNumber(const QJsonValue &v)
{
    bool ok = v.isDouble();
    const double d = ok ? v.toDouble() : v.toString().toDouble(&ok);
    return ok ? d : qQNaN();
}

} // namespace

// Most tests set one switch through the admin endpoint and then read the hub back through the
// repositories. The fixture is started and stopped around every test and every data row, so a
// switch set in one does not reach the next. Time moves only when a test changes m_fx.now.
class TestDevBackendHubSwitches : public QObject
{
    Q_OBJECT

private slots:
    // A failed start is reported here and the test function is then skipped, so it does not run
    // against a backend that is not there.
    void init() { QVERIFY(m_fx.start()); }
    void cleanup() { m_fx.stop(); }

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

    void controlRequestIsReflectedInNextSummary();
    void adviceForEachPlanIsAControlTheHubTakes_data();
    void adviceForEachPlanIsAControlTheHubTakes();
    void commandWaitsForAHubThatDoesNotReport();

private:
    // Signs in as the demo account unless told otherwise. The new account's hub has to be read
    // with devices(kNew).
    DeviceRepository devices(const QString &email = kDemo) { return m_fx.devices(email); }
    // Goes through the demo account, so it fits that account's three hubs.
    DeviceSummary summary(const QString &hub) { return awaitTask(devices().fetchSummary(hub)); }
    // Returns the JSON as it was sent. The models turn numeric text into numbers and fill in
    // missing values, so tests about the form of an answer have to look here.
    QJsonObject raw(const QString &hub, const QString &endpoint)
    {
        QCoro::Task<ApiResponse> request =
            m_fx.client(m_fx.signIn(kDemo))->get(DeviceRepository::devicePath(hub, endpoint));
        return awaitTask(std::move(request)).body.json().toObject();
    }

    DevBackendFixture m_fx;
};

// --- demo data --------------------------------------------------------------

void TestDevBackendHubSwitches::everyAccountSignsInAndReadsItsHubs_data()
{
    // The expected hubs are in the order in which the account lists them. An empty default hub
    // stands for an account that has none.
    QTest::addColumn<QString>("email");
    QTest::addColumn<QStringList>("hubs");
    QTest::addColumn<QString>("defaultHub");
    QTest::newRow("demo") << kDemo << QStringList{kHome, kCabin, kWorkshop} << kHome;
    QTest::newRow("empty") << QStringLiteral("empty@kelvora.example") << QStringList() << QString();
    QTest::newRow("new") << kNew << QStringList{kFresh} << kFresh;
}

void TestDevBackendHubSwitches::everyAccountSignsInAndReadsItsHubs()
{
    QFETCH(QString, email);
    QFETCH(QStringList, hubs);
    QFETCH(QString, defaultHub);
    const AuthResult result = awaitTask(AuthRepository(m_fx.client()).login(email, DevBackendFixture::kPassword));
    QCOMPARE(result.user.devices, hubs);
    // A missing default is turned into an empty string, so the row without hubs can use the same
    // comparison as the others.
    QCOMPARE(result.user.defaultDeviceId.value_or(QString()), defaultHub);
    // Each hub answers through its one encoded path segment, as itself.
    const DeviceRepository repo(m_fx.client(result.token));
    // The loop does nothing for the account without hubs, so that row ends with the two
    // comparisons above.
    for (const QString &hub : hubs) {
        QCOMPARE(outcomeOf(repo.fetchSummary(hub)), "ok");
        QCOMPARE(outcomeOf(repo.fetchRwaSummary(hub)), "ok");
        // "ok" alone would also fit an answer about some other hub; the id in the body shows that
        // the right one was reached.
        QCOMPARE(awaitTask(repo.fetchSourceDiscovery(hub)).value("device_id").toString(), hub);
    }
}

// The counterpart of the complete demo hub: parts without data are left out, not sent empty, so a
// reader has to cope with each of them missing.
void TestDevBackendHubSwitches::newAccountHubHasNeverReported()
{
    const DeviceRepository repo = devices(kNew);
    const DeviceSummary s = awaitTask(repo.fetchSummary(kFresh));
    // The comparison is with std::nullopt, so a timestamp that is present but empty would fail
    // here.
    QCOMPARE(s.lastSeenTs, std::nullopt);
    QCOMPARE(s.latest, std::nullopt);
    QCOMPARE(s.profile, std::nullopt);
    QCOMPARE(s.control, std::nullopt);
    QVERIFY(!s.consent.contains("allowed"));
    QVERIFY(!s.ai.contains("ai_advice"));
    QVERIFY(s.traces.isEmpty());
    const QJsonObject discovery = awaitTask(repo.fetchSourceDiscovery(kFresh));
    // Expects an explicit false; if the entry were missing, jsonAt() would not give a value equal
    // to it.
    QCOMPARE(jsonAt(discovery, "hub/runtime_ready_for_lan_scan"), QJsonValue(false));
    QVERIFY(discovery.value("discovered_sources").toArray().isEmpty());
    // The oracle side answers even for a hub without telemetry and names the first setup step.
    const RwaSummary oracle = awaitTask(repo.fetchRwaSummary(kFresh));
    QCOMPARE(oracle.beneficiaryWallet, std::nullopt);
    QCOMPARE(oracle.nextAction, "set_beneficiary_wallet");
    // The demo account's default hub is still the complete one.
    QCOMPARE(summary(kHome).consent.value("allowed"), QJsonValue(true));
}

// --- per hub ----------------------------------------------------------------

void TestDevBackendHubSwitches::hubStatus_data()
{
    QTest::addColumn<QString>("hub");
    QTest::addColumn<QString>("value");
    // The status is plain text for the backend: capitals, free text with blanks and a slash, and
    // even an empty value must come back unchanged, so the reader has to cope with them.
    QTest::newRow("offline") << kHome << "offline";
    QTest::newRow("active in capitals") << kHome << "ACTIVE";
    QTest::newRow("any text") << kHome << "firmware update 3/4";
    QTest::newRow("empty") << kHome << "";
    // Here the switch itself has to carry the awkward id: the argument reads "KV HUB/3=active",
    // split at the equals sign.
    QTest::newRow("hub id with a blank and a slash") << kWorkshop << "active";
}

void TestDevBackendHubSwitches::hubStatus()
{
    QFETCH(QString, hub);
    QFETCH(QString, value);
    const QString before = summary(hub).deviceStatus;
    // Guards the row itself: if the hub already had the status, the comparison after the switch
    // would prove nothing.
    QVERIFY(before != value);
    QCOMPARE(m_fx.setSwitches({{"hub-status", hub + "=" + value}}), "ok");
    QCOMPARE(summary(hub).deviceStatus, value);
    // A second hub is read to show that the switch applies to the one it names.
    QCOMPARE(summary(kCabin).deviceStatus, "active");
}

void TestDevBackendHubSwitches::lastSeen_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("minAgo");     // -1: not a time
    QTest::addColumn<int>("maxAgo");
    QTest::addColumn<QString>("text");   // with minAgo -1: the text expected, null for none
    QTest::addColumn<bool>("hasLatest");
    // A reporting hub is as old as its latest report, so a range is accepted. The clock stands
    // seven seconds past the start, between two reports, and any age from 0 to 9 seconds passes.
    QTest::newRow("now") << "now" << 0 << 9 << QString() << true;
    // A number is an age in seconds and must be met exactly, so minimum and maximum are equal. The
    // report is not moved to the hub's usual rhythm.
    QTest::newRow("six minutes ago") << "360" << 360 << 360 << QString() << true;
    QTest::newRow("two hours ago") << "7200" << 7200 << 7200 << QString() << true;
    QTest::newRow("unparsable") << "text:around noon" << -1 << -1 << "around noon" << true;
    // Differs from "never" in the last column: the time of the last contact is missing, but the
    // latest sample is still there.
    QTest::newRow("absent") << "absent" << -1 << -1 << QString() << true;
    QTest::newRow("never") << "never" << -1 << -1 << QString() << false;
}

void TestDevBackendHubSwitches::lastSeen()
{
    QFETCH(QString, value);
    QFETCH(int, minAgo);
    QFETCH(int, maxAgo);
    QFETCH(QString, text);
    QFETCH(bool, hasLatest);
    m_fx.now = m_fx.now.addSecs(7); // between two of the hub's reports
    QCOMPARE(m_fx.setSwitches({{"last-seen", kHome + "=" + value}}), "ok");
    const DeviceSummary s = summary(kHome);
    // Checked before the branches, because the first of them reads the sample without asking
    // whether it exists.
    QCOMPARE(s.latest.has_value(), hasLatest);
    if (minAgo >= 0) {
        QVERIFY(s.lastSeenTs);
        const QDateTime seen = QDateTime::fromString(*s.lastSeenTs, Qt::ISODate);
        QVERIFY2(seen.isValid(), qPrintable(*s.lastSeenTs));
        // secsTo() is positive when the report lies before the present, so a timestamp in the
        // future would give a negative age and fail.
        const qint64 ago = seen.secsTo(m_fx.now);
        QVERIFY2(ago >= minAgo && ago <= maxAgo, qPrintable(QString::number(ago)));
        // The sample is the one of that report.
        QCOMPARE(s.latest->value("ts").toString(), *s.lastSeenTs);
    } else if (text.isNull()) {
        // A null text means that no value is expected at all. isNull() is what separates this from
        // an expected text, so the rows use QString() and not "".
        QCOMPARE(s.lastSeenTs, std::nullopt);
    } else {
        QCOMPARE(s.lastSeenTs, std::optional<QString>(text));
        // Confirms that the sample text really cannot be read as a time; otherwise the row would
        // test an ordinary timestamp.
        QVERIFY(!QDateTime::fromString(text, Qt::ISODate).isValid());
    }
    if (hasLatest)
        QVERIFY(QDateTime::fromString(s.latest->value("ts").toString(), Qt::ISODate).isValid());
}

void TestDevBackendHubSwitches::consent_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QJsonValue>("allowed");   // Undefined: no such entry
    QTest::addColumn<QJsonValue>("aiAllowed");
    QTest::addColumn<bool>("advice");
    QTest::newRow("true") << "true" << QJsonValue(true) << QJsonValue(true) << true;
    QTest::newRow("false") << "false" << QJsonValue(false) << QJsonValue(false) << false;
    // value() gives Undefined for a key that is not there, so a missing entry can be compared like
    // any other value and is not mistaken for false.
    QTest::newRow("absent") << "absent" << QJsonValue(QJsonValue::Undefined) << QJsonValue(QJsonValue::Undefined)
                            << false;
    // The text "true" is passed on as text, and the advice stays away. A reader that turned it
    // into a boolean would show a consent on which the backend does not act.
    QTest::newRow("non-boolean") << "text" << QJsonValue("true") << QJsonValue("true") << false;
}

void TestDevBackendHubSwitches::consent()
{
    QFETCH(QString, value);
    QFETCH(QJsonValue, allowed);
    QFETCH(QJsonValue, aiAllowed);
    QFETCH(bool, advice);
    // The cabin hub starts without consent.
    QCOMPARE(m_fx.setSwitches({{"consent", kCabin + "=" + value}}), "ok");
    const DeviceSummary s = summary(kCabin);
    // Compared as JSON values, type included: QJsonValue("true") and QJsonValue(true) are
    // different.
    QCOMPARE(s.consent.value("allowed"), allowed);
    QCOMPARE(s.ai.value("ai_allowed"), aiAllowed);
    QCOMPARE(s.ai.value("ai_advice").isObject(), advice);
    // Advice and the status consent_required exclude each other: whatever the switch holds,
    // exactly one of the two is present.
    QCOMPARE(s.ai.value("ai_status").toString() == QLatin1String("consent_required"), !advice);
}

void TestDevBackendHubSwitches::controlMode_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("autoMode");
    QTest::addColumn<QString>("aiStatus");
    // A manual mode set by the switch brings no intent with it, so the test expects the plain
    // action "normal" below.
    QTest::newRow("manual") << "manual" << false << "manual_override";
    QTest::newRow("auto") << "auto" << true << "optimizing";
}

void TestDevBackendHubSwitches::controlMode()
{
    QFETCH(QString, value);
    QFETCH(bool, autoMode);
    QFETCH(QString, aiStatus);
    // Start from the other mode, so each row changes something.
    QCOMPARE(m_fx.setSwitches({{"control-mode", kHome + "=" + (autoMode ? "manual" : "auto")}}), "ok");
    // Sent as a separate request after the first, so the hub has really been in the other mode in
    // between.
    QCOMPARE(m_fx.setSwitches({{"control-mode", kHome + "=" + value}}), "ok");
    const DeviceSummary s = summary(kHome);
    QCOMPARE(s.control->value("mode").toString(), value);
    // The mode appears twice, as a word and as a boolean, and the two must agree.
    QCOMPARE(s.control->value("auto"), QJsonValue(autoMode));
    QCOMPARE(s.ai.value("ai_status").toString(), aiStatus);
    // The hub's own mode, not a command it still has to pick up.
    QVERIFY(!s.control->contains("command_status"));
    const QJsonObject payload = s.latest->value("payload").toObject();
    const QString effective = payload.value("ai_action_effective").toString();
    // In automatic mode the action in effect has to equal the recommendation found in the same
    // sample, whatever that is.
    QCOMPARE(effective, autoMode ? payload.value("ai_action").toString() : QStringLiteral("normal"));
}

void TestDevBackendHubSwitches::numbersAsText_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<bool>("asText");
    QTest::newRow("on") << QStringList{"on"} << true;
    // Both values go out in one request as a list. The last one has to win, and switching off has
    // to bring the numbers back.
    QTest::newRow("on, then off again") << QStringList{"on", "off"} << false;
}

void TestDevBackendHubSwitches::numbersAsText()
{
    QFETCH(QStringList, values);
    QFETCH(bool, asText);
    // Read before the switch is set. The clock does not move in this test, so the same values are
    // due afterwards and only their form may change.
    const QJsonObject before = raw(kHome, "summary");
    const QJsonObject oracleBefore = raw(kHome, "rwa-summary");
    const RwaSummary decodedBefore = awaitTask(devices().fetchRwaSummary(kHome));
    QJsonArray list;
    for (const QString &v : values)
        list.append(kHome + "=" + v);
    // The switch takes a list here where the other tests give a single text, so it can be set more
    // than once in one request.
    QCOMPARE(m_fx.setSwitches({{"numbers-as-text", list}}), "ok");

    const QJsonObject after = raw(kHome, "summary");
    const QJsonObject oracleAfter = raw(kHome, "rwa-summary");
    // The checks inside return from the lambda and not from the test, so after a failure the
    // remaining paths are still looked at and reported.
    auto check = [asText](const QJsonObject &was, const QJsonObject &now, const QString &path) {
        const QJsonValue a = jsonAt(was, path), b = jsonAt(now, path);
        // The value has to be a number to begin with; a path that is missing or already text would
        // make the next check meaningless.
        QVERIFY2(a.isDouble(), qPrintable(path));
        QVERIFY2(asText ? b.isString() : b.isDouble(), qPrintable(path));
        // Form and value are checked apart: "0.3" instead of 0.3 passes, a rounded or differently
        // formatted number with another value does not.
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
    // The decoded values are equal in both forms, so a reader behind the model does not notice the
    // switch.
    QCOMPARE(decoded.ekwhBalance.display, decodedBefore.ekwhBalance.display);
    QCOMPARE(decoded.referencePrice.display, decodedBefore.referencePrice.display);
    // Texts stay texts and times stay times.
    QCOMPARE(jsonAt(after, "latest/payload/ai_action"), jsonAt(before, "latest/payload/ai_action"));
    // Times are text already and must not be touched; the switch is about JSON numbers.
    QCOMPARE(jsonAt(after, "control/plan/end_at"), jsonAt(before, "control/plan/end_at"));
}

void TestDevBackendHubSwitches::planDetails_data()
{
    QTest::addColumn<QString>("value");
    // One word for each entry of kDetails, in the same order. With "complete", the price and the
    // estimated charge come from the telemetry and the other four from the control map.
    QTest::addColumn<QStringList>("where"); // per detail of kDetails: control, payload or none
    QTest::newRow("complete") << "complete"
                              << QStringList{"control", "control", "control", "payload", "control", "payload"};
    // A window with an end but no start is a case of its own: the checks on the start are skipped
    // and the end still has to lie ahead.
    QTest::newRow("partial") << "partial" << QStringList{"none", "control", "control", "none", "none", "none"};
    QTest::newRow("absent") << "absent" << QStringList{"none", "none", "none", "none", "none", "none"};
}

void TestDevBackendHubSwitches::planDetails()
{
    QFETCH(QString, value);
    QFETCH(QStringList, where);
    // Start from another level, so each row changes something.
    QCOMPARE(m_fx.setSwitches({{"plan-details", kHome + "=" + (value == "absent" ? "complete" : "absent")}}), "ok");
    QCOMPARE(m_fx.setSwitches({{"plan-details", kHome + "=" + value}}), "ok");
    const DeviceSummary s = summary(kHome);
    // An absent control map is treated as an empty one, so the search finds nothing and the detail
    // counts as missing there.
    const QJsonObject control = s.control.value_or(QJsonObject());
    const QJsonObject payload = s.latest->value("payload").toObject();
    // Both start out invalid and stay so when the row has no such detail, which is how the checks
    // after the loop know what to skip.
    QDateTime start, end;
    for (int i = 0; i < int(std::size(kDetails)); ++i) {
        const Detail &d = kDetails[i];
        const QJsonValue inControl = findDeep(control, d.keys);
        const QJsonValue inPayload = findDeep(payload, d.keys);
        // The control map is asked first, so a detail present in both places counts as "control".
        // The same preference chooses the value checked below.
        const QString found = !inControl.isUndefined() ? "control" : !inPayload.isUndefined() ? "payload" : "none";
        QVERIFY2(found == where[i], qPrintable(QStringLiteral("%1 found in %2").arg(d.name, found)));
        const QJsonValue v = !inControl.isUndefined() ? inControl : inPayload;
        if (found == QLatin1String("none"))
            continue;
        if (d.isTime) {
            const QDateTime t = QDateTime::fromString(v.toString(), Qt::ISODate);
            QVERIFY2(t.isValid(), d.name);
            (i == 0 ? start : end) = t;
        } else {
            // Must be a real number here, not text, and not below zero; zero itself is allowed.
            QVERIFY2(v.isDouble() && v.toDouble() >= 0, d.name);
        }
    }
    // The window lies ahead of now, and after its start when it has one.
    if (end.isValid())
        QVERIFY(end > m_fx.now);
    // A start equal to the present is accepted, so a window may open right now, while its end has
    // to come later than its start.
    if (start.isValid())
        QVERIFY(start < end && start >= m_fx.now);
    // In the payload the details stand nested, not at its own level.
    for (const Detail &d : kDetails) {
        // Every accepted name is looked for, not just the one in use, so a reader that looks at
        // the top level of the telemetry finds none of them.
        for (const QString &key : d.keys)
            QVERIFY2(!payload.contains(key), qPrintable(key));
    }
}

void TestDevBackendHubSwitches::discovery_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("ready");
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("named");
    QTest::addColumn<int>("unnamed");
    // The reason attached to the manual choices follows the state of the scan: the hub is not
    // ready, nothing was found, or candidates exist and choosing by hand is merely possible.
    QTest::addColumn<QString>("manualReason"); // of the first manual source
    QTest::newRow("not ready") << "not-ready" << false << "awaiting_hub_runtime" << 0 << 0
                               << "hub_runtime_required_for_lan_scan";
    // The number after the colon is the length of the scan in seconds. The clock does not move in
    // this test, so the hub is still scanning when it is asked.
    QTest::newRow("scanning") << "scanning:30" << true << "scanning" << 0 << 0 << "local_probe_not_found";
    QTest::newRow("candidates") << "candidates" << true << "candidates_found" << 2 << 0
                                << "manual_selection_available";
    QTest::newRow("no candidates") << "no-candidates" << true << "no_candidates" << 0 << 0
                                   << "local_probe_not_found";
    // Adds one source to the two with names, three in all, so a list has to show an entry that has
    // no name to display.
    QTest::newRow("candidate without a name") << "unnamed" << true << "candidates_found" << 2 << 1
                                              << "manual_selection_available";
}

void TestDevBackendHubSwitches::discovery()
{
    QFETCH(QString, value);
    QFETCH(bool, ready);
    QFETCH(QString, status);
    QFETCH(int, named);
    QFETCH(int, unnamed);
    QFETCH(QString, manualReason);
    QCOMPARE(m_fx.setSwitches({{"discovery", kHome + "=" + value}}), "ok");
    const QJsonObject d = awaitTask(devices().fetchSourceDiscovery(kHome));
    QCOMPARE(jsonAt(d, "hub/runtime_ready_for_lan_scan"), QJsonValue(ready));
    QCOMPARE(d.value("status").toString(), status);
    int withName = 0, withoutName = 0;
    for (const QJsonValue &source : d.value("discovered_sources").toArray()) {
        const QJsonObject o = source.toObject();
        // Type, id and connector config are required even for a source without a name: with them
        // it can still be told apart and chosen.
        QVERIFY(!o.value("source_type").toString().isEmpty());
        QVERIFY(!o.value("source_id").toString().isEmpty());
        QVERIFY(o.value("connector_config").isObject());
        // Counts by whether the key exists. A display_name that is present but empty would count
        // as named and upset both totals.
        ++(o.contains("display_name") ? withName : withoutName);
    }
    QCOMPARE(withName, named);
    QCOMPARE(withoutName, unnamed);
    // The manual choices are offered in every state, so setup can go on even if the hub cannot
    // scan.
    QCOMPARE(d.value("manual_sources").toArray().size(), 6);
    QCOMPARE(jsonAt(d.value("manual_sources").toArray().first().toObject(), "reason").toString(), manualReason);
}

// Tests both sides of the boundary: after 29 of 30 seconds the hub is still scanning, and at
// exactly 30 the scan is over.
void TestDevBackendHubSwitches::scanningFindsCandidatesAfterItsTime()
{
    const DeviceRepository repo = devices();
    QCOMPARE(m_fx.setSwitches({{"discovery", kCabin + "=scanning:30"}}), "ok");
    m_fx.now = m_fx.now.addSecs(29);
    // While the scan runs the list is empty; there are no partial results to show.
    QJsonObject d = awaitTask(repo.fetchSourceDiscovery(kCabin));
    QCOMPARE(d.value("status").toString(), "scanning");
    QVERIFY(d.value("discovered_sources").toArray().isEmpty());
    m_fx.now = m_fx.now.addSecs(1);
    d = awaitTask(repo.fetchSourceDiscovery(kCabin));
    QCOMPARE(d.value("status").toString(), "candidates_found");
    const QJsonArray found = d.value("discovered_sources").toArray();
    // The demo hub lists two sources where the cabin has one, so the candidates belong to the hub
    // and are not a common list.
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.first().toObject().value("source_type").toString(), "solaredge");
    // Setting it again starts a new scan.
    QCOMPARE(m_fx.setSwitches({{"discovery", kCabin + "=scanning:30"}}), "ok");
    // The clock is still at the end of the first scan. If the time were counted from the first
    // setting, this one would already be finished.
    QCOMPARE(awaitTask(repo.fetchSourceDiscovery(kCabin)).value("status").toString(), "scanning");
}

void TestDevBackendHubSwitches::profile_data()
{
    QTest::addColumn<QString>("value");
    // Two null markers tell the cases apart: no connector type means no profile at all, no source
    // type means a profile without a connector config.
    QTest::addColumn<QString>("connectorType");  // null: no profile
    QTest::addColumn<QString>("sourceType");     // null: no connector config
    QTest::addColumn<bool>("lanDetails");        // endpoint, region and fallback
    QTest::newRow("none") << "none" << QString() << QString() << false;
    QTest::newRow("LAN source") << "lan" << "Bluetooth (Universal)" << "fronius" << true;
    // The older form: the inverter's maker stands in connector_type itself, and there is no config
    // to look into.
    QTest::newRow("legacy connector type only") << "legacy" << "SMA" << QString() << false;
    // A source type outside the usual list has to be passed on as it is, without the LAN details.
    QTest::newRow("custom source type") << "custom" << "Bluetooth (Universal)" << "victron_gx" << false;
}

void TestDevBackendHubSwitches::profile()
{
    QFETCH(QString, value);
    QFETCH(QString, connectorType);
    QFETCH(QString, sourceType);
    QFETCH(bool, lanDetails);
    QCOMPARE(m_fx.setSwitches({{"profile", kHome + "=" + value}}), "ok");
    const DeviceSummary s = summary(kHome);
    QCOMPARE(s.profile.has_value(), !connectorType.isNull());
    // For "none" the absence has just been confirmed; the rest would dereference an empty
    // optional.
    if (!s.profile)
        return;
    QCOMPARE(s.profile->value("connector_type").toString(), connectorType);
    QCOMPARE(s.profile->contains("connector_config"), !sourceType.isNull());
    // Without a config this is an empty object. The lookups below then give empty values, which
    // match the null source type and the missing LAN details, so the legacy row needs no branch.
    const QJsonObject config = s.profile->value("connector_config").toObject();
    QCOMPARE(config.value("source_connector_type").toString(), sourceType);
    for (const char *key : {"endpoint", "region"})
        QCOMPARE(!config.value(QLatin1String(key)).toString().isEmpty(), lanDetails);
    // Asks for the type and not the value, so a fallback of false would count as present.
    QCOMPARE(config.value("fallback").isBool(), lanDetails);
    if (lanDetails)
        QCOMPARE(QUrl(config.value("endpoint").toString()).host(), "relay.kelvora.example");
}

void TestDevBackendHubSwitches::nextAction_data()
{
    QTest::addColumn<QString>("hub");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("nextAction");
    // The three flags build on each other: a wallet comes first, then the registration, then the
    // price. Each named step implies that those before it are done and the rest are not.
    QTest::addColumn<bool>("wallet");
    QTest::addColumn<bool>("registered");
    QTest::addColumn<bool>("priceSet");
    QTest::newRow("set wallet") << kHome << "set_beneficiary_wallet"
                                << "set_beneficiary_wallet" << false << false << false;
    QTest::newRow("register") << kHome << "register_device_on_oracle"
                              << "register_device_on_oracle" << true << false << false;
    QTest::newRow("set price") << kHome << "set_reference_price" << "set_reference_price" << true << true << false;
    // The cabin has none of this set up, so the switch must supply the wallet, the registration
    // and the price along with the word.
    QTest::newRow("ready, on a hub not set up") << kCabin << "ready" << "ready" << true << true << true;
    // Case matters: "Ready" is passed on unchanged as an unknown action, with all steps done. A
    // reader that knows only "ready" must cope with it.
    QTest::newRow("unknown value") << kHome << "Ready" << "Ready" << true << true << true;
    // "live" hands the answer back to the hub's own state, and for the cabin that is the very
    // first step.
    QTest::newRow("live") << kCabin << "live" << "set_beneficiary_wallet" << false << false << false;
}

void TestDevBackendHubSwitches::nextAction()
{
    QFETCH(QString, hub);
    QFETCH(QString, value);
    QFETCH(QString, nextAction);
    QFETCH(bool, wallet);
    QFETCH(bool, registered);
    QFETCH(bool, priceSet);
    QCOMPARE(m_fx.setSwitches({{"next-action", hub + "=" + value}}), "ok");
    const RwaSummary o = awaitTask(devices().fetchRwaSummary(hub));
    QCOMPARE(o.nextAction, nextAction);
    QCOMPARE(o.beneficiaryWallet.has_value(), wallet);
    QCOMPARE(o.oracleRegistered, registered);
    QCOMPARE(o.oracleActive, registered);
    QCOMPARE(o.referencePrice.isSet, priceSet);
    // Ready is true when all three steps are done. In the "set price" row wallet and registration
    // are there but the price is not, so it must be false.
    QCOMPARE(o.oracleReady, wallet && registered && priceSet);
    // The oracle's own entry is empty exactly as long as the hub is not registered.
    QCOMPARE(o.oracle.isEmpty(), !registered);
}

void TestDevBackendHubSwitches::referencePrice_data()
{
    QTest::addColumn<QString>("hub");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("isSet");
    QTest::newRow("unset on a ready hub") << kHome << "unset" << false;
    QTest::newRow("set on a new hub") << kCabin << "set" << true;
    // Here "live" has to undo the opposite setting made at the start of the test and show the
    // price the demo hub really has.
    QTest::newRow("live, set") << kHome << "live" << true;
    QTest::newRow("live, not yet") << kCabin << "live" << false;
}

void TestDevBackendHubSwitches::referencePrice()
{
    QFETCH(QString, hub);
    QFETCH(QString, value);
    QFETCH(bool, isSet);
    // Start from the opposite, so each row changes something.
    QCOMPARE(m_fx.setSwitches({{"reference-price", hub + "=" + (isSet ? "unset" : "set")}}), "ok");
    QCOMPARE(m_fx.setSwitches({{"reference-price", hub + "=" + value}}), "ok");
    const RwaSummary o = awaitTask(devices().fetchRwaSummary(hub));
    QCOMPARE(o.referencePrice.isSet, isSet);
    // An unset price has no display value at all, so it cannot be mistaken for a price of zero.
    QCOMPARE(o.referencePrice.display.has_value(), isSet);
    // Without a price the hub cannot be ready, even the demo hub, whose other steps are done. With
    // a price nothing is said, because the cabin still lacks the rest.
    if (!isSet)
        QVERIFY(!o.oracleReady);
}

void TestDevBackendHubSwitches::balance_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("present");
    // A live balance is not known beforehand, so a negative number stands for "any amount above
    // zero"; the balances expected in the other rows are not negative.
    QTest::addColumn<double>("display"); // < 0: more than nothing
    // Decodes to 0 just like the row with "0". The two differ only in whether the entry exists in
    // the JSON, and that is why the test also reads the raw answer.
    QTest::newRow("absent") << "absent" << false << 0.0;
    QTest::newRow("fixed amount") << "12.5" << true << 12.5;
    QTest::newRow("nothing earned") << "0" << true << 0.0;
    QTest::newRow("live") << "live" << true << -1.0;
}

void TestDevBackendHubSwitches::balance()
{
    QFETCH(QString, value);
    QFETCH(bool, present);
    QFETCH(double, display);
    // Removes the balance first, so the later rows have to bring it back and cannot pass on the
    // value the hub started with.
    QCOMPARE(m_fx.setSwitches({{"balance", kHome + "=absent"}}), "ok");
    QCOMPARE(m_fx.setSwitches({{"balance", kHome + "=" + value}}), "ok");
    QCOMPARE(raw(kHome, "rwa-summary").contains("ekwh_balance"), present);
    const RwaSummary o = awaitTask(devices().fetchRwaSummary(kHome));
    // Holds for the absent balance too: the decoded summary has the symbol even when the answer
    // has no balance to take it from.
    QCOMPARE(o.ekwhBalance.symbol, "eKWH");
    if (display < 0)
        QVERIFY(o.ekwhBalance.display > 0);
    else
        QCOMPARE(o.ekwhBalance.display, display);
}

// --- commands -----------------------------------------------------------------

void TestDevBackendHubSwitches::controlRequestIsReflectedInNextSummary()
{
    const DeviceRepository repo = devices();
    m_fx.now = m_fx.now.addSecs(4); // the hub reported four seconds ago
    const DeviceSummary before = awaitTask(repo.fetchSummary(kHome));
    QCOMPARE(before.control->value("mode").toString(), "auto");
    // Remembered because the telemetry has to go on showing this action until the hub reports
    // again.
    const QString actionBefore = jsonAt(*before.latest, "payload/ai_action_effective").toString();
    // The AI never recommends holding, so the command is seen to take over.
    QVERIFY(actionBefore != QLatin1String("hold"));

    // The control screen's manual confirmation.
    awaitTask(repo.setControl(kHome, QJsonObject{{"requested_at", "2025-06-21T10:30:04.000Z"},
                                                 {"source", "mobile_app"},
                                                 {"auto", false},
                                                 {"intent", "hold"},
                                                 {"power_frac", 0.35}}));
    const DeviceSummary pending = awaitTask(repo.fetchSummary(kHome));
    QCOMPARE(pending.control->value("mode").toString(), "manual");
    QCOMPARE(pending.control->value("auto"), QJsonValue(false));
    QCOMPARE(pending.control->value("intent").toString(), "hold");
    QCOMPARE(pending.control->value("power_frac").toDouble(), 0.35);
    // "pending" means that the backend has taken the command and the hub has not. A reader of
    // control alone would think it was already in effect.
    QCOMPARE(pending.control->value("command_status").toString(), "pending");
    QVERIFY(pending.control->value("command_applied_at").isNull());
    // The hub has not reported since: its telemetry still shows the old action.
    QCOMPARE(jsonAt(*pending.latest, "payload/ai_action_effective").toString(), actionBefore);

    // 4 + 6 makes 10 seconds, exactly the instant of the next report, which is why the time of
    // application below can be compared with the present.
    m_fx.now = m_fx.now.addSecs(6); // the hub's next report
    const DeviceSummary applied = awaitTask(repo.fetchSummary(kHome));
    QCOMPARE(applied.control->value("command_status").toString(), "applied");
    QCOMPARE(QDateTime::fromString(applied.control->value("command_applied_at").toString(), Qt::ISODate), m_fx.now);
    QCOMPARE(jsonAt(*applied.latest, "payload/ai_action_effective").toString(), "hold");
    // The plan in the control map follows the command as well, so plan and telemetry name the same
    // action once it is applied.
    QCOMPARE(jsonAt(*applied.control, "plan/intent").toString(), "hold");
    QCOMPARE(applied.ai.value("ai_status").toString(), "manual_override");

    // Switching automatic mode back on: the AI's own action returns.
    m_fx.now = m_fx.now.addSecs(2);
    awaitTask(repo.setControl(kHome, QJsonObject{{"source", "mobile_app"}, {"mode", "auto"}, {"auto", true}}));
    // Switching back is a command like any other and waits for the next report too.
    QCOMPARE(awaitTask(repo.fetchSummary(kHome)).control->value("command_status").toString(), "pending");
    // 12 + 8 makes 20 seconds, the report after that.
    m_fx.now = m_fx.now.addSecs(8);
    const DeviceSummary automatic = awaitTask(repo.fetchSummary(kHome));
    QCOMPARE(automatic.control->value("mode").toString(), "auto");
    QCOMPARE(automatic.control->value("command_status").toString(), "applied");
    // Compared within one sample: the recommendation may have changed since the start, so the old
    // action would be the wrong measure.
    QCOMPARE(jsonAt(*automatic.latest, "payload/ai_action_effective"), jsonAt(*automatic.latest, "payload/ai_action"));
    QCOMPARE(automatic.ai.value("ai_status").toString(), "optimizing");
}

void TestDevBackendHubSwitches::adviceForEachPlanIsAControlTheHubTakes_data()
{
    QTest::addColumn<QString>("plan");
    for (const char *plan : {"sell", "store", "shift", "hold"})
        QTest::newRow(plan) << QString::fromLatin1(plan);
}

void TestDevBackendHubSwitches::adviceForEachPlanIsAControlTheHubTakes()
{
    QFETCH(QString, plan);
    const DeviceRepository repo = devices();
    const DeviceSummary s = awaitTask(repo.fetchSummary(kHome));
    // The advice is looked up under the plan's own name, so all four can be tried whatever the hub
    // recommends at the moment.
    const QJsonValue advice = jsonAt(s.ai, "ai_advice_by_plan/" + plan);
    QVERIFY(advice.isObject());
    // What a recommendation screen sends when it applies this advice.
    awaitTask(repo.setControl(kHome, advice.toObject()));
    // The clock has not moved since the start, and the command is already in the telemetry here,
    // without the wait that follows when it is sent between two reports.
    const DeviceSummary after = awaitTask(repo.fetchSummary(kHome));
    QCOMPARE(after.control->value("applied_action").toString(), plan);
    QCOMPARE(jsonAt(*after.latest, "payload/ai_action_effective").toString(), plan);
    // Applying advice does not count as taking over by hand: the plan changes and the mode stays
    // automatic.
    QCOMPARE(after.control->value("mode").toString(), "auto");
}

void TestDevBackendHubSwitches::commandWaitsForAHubThatDoesNotReport()
{
    // KV HUB/3 last reported two hours ago; the new account's hub never has.
    const DeviceRepository demo = devices();
    // The demo account's third hub is silent but has old telemetry, so it shows both sides: a new
    // command beside an old sample.
    awaitTask(demo.setControl(kWorkshop, QJsonObject{{"auto", false}, {"intent", "store"}, {"power_frac", 0.5}}));
    // A minute is ample for a hub that reports every ten seconds. This one stays silent, so its
    // command must still be pending; time alone does not apply it.
    m_fx.now = m_fx.now.addSecs(60);
    const DeviceSummary workshop = awaitTask(demo.fetchSummary(kWorkshop));
    QCOMPARE(workshop.control->value("intent").toString(), "store");
    QCOMPARE(workshop.control->value("command_status").toString(), "pending");
    // The old sample still says "hold", although "store" was asked for.
    QCOMPARE(jsonAt(*workshop.latest, "payload/ai_action_effective").toString(), "hold");

    const DeviceRepository fresh = devices(kNew);
    QCOMPARE(awaitTask(fresh.fetchSummary(kFresh)).control, std::nullopt);
    // This hub has no control map yet; the command creates it, and the hub still has no telemetry.
    awaitTask(fresh.setControl(kFresh, QJsonObject{{"mode", "manual"}, {"auto", false}}));
    const DeviceSummary s = awaitTask(fresh.fetchSummary(kFresh));
    QVERIFY(s.control);
    QCOMPARE(s.control->value("mode").toString(), "manual");
    QCOMPARE(s.control->value("command_status").toString(), "pending");
    QCOMPARE(s.latest, std::nullopt);
    // Its first report picks the command up.
    QCOMPARE(m_fx.setSwitches({{"last-seen", kFresh + "=now"}}), "ok");
    // The switch makes the hub report, and that one report both applies the waiting command and
    // brings the first sample.
    const DeviceSummary reported = awaitTask(fresh.fetchSummary(kFresh));
    QCOMPARE(reported.control->value("command_status").toString(), "applied");
    QVERIFY(reported.latest);
}

// Generates main() with the application object the network code needs. The moc output follows
// because the class with Q_OBJECT is declared in this .cpp.
QTEST_MAIN(TestDevBackendHubSwitches)
#include "tst_dev_backend_hub_switches.moc"
