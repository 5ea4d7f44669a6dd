/*
 * Feeds literal JSON to the fromJson functions of the API models and compares the decoded fields
 * with expected values. Payload text passes through object() to become a QJsonObject, then through
 * the model's decoder. Payloads that must be refused go through decodingFailure(), which turns a
 * thrown DecodingError into a value the test can inspect. Qt Test pairs a slot named X_data with
 * the slot X and runs X once per row, so a new case is usually just a new row. The cases draw the
 * line between odd input that is tolerated, such as null or a number in place of text, and input
 * that has to fail.
 */
#include <QtTest>

#include "models/auth_models.h"
#include "models/decoding_error.h"
#include "models/device_summary.h"
#include "models/rwa_summary.h"

namespace {

// Parses a test literal and aborts the whole program through qFatal when the literal is bad, so
// that a typo in a row can't pass for a decoding failure the test was waiting for.
QJsonObject object(const char *json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // Valid JSON is not enough: "[]" parses without an error, but QJsonDocument::object() would
    // then return an empty object and the case would silently test "{}".
    if (error.error != QJsonParseError::NoError || !document.isObject())
        qFatal("bad test JSON: %s", json);
    return document.object();
}

// The DecodingError message thrown by decode(), or none.
template <typename Decode>
std::optional<QString> decodingFailure(Decode decode)
{
    // The callable's result is dropped, since the interest is in whether it throws. Any exception
    // other than DecodingError passes through and fails the test, instead of counting as the
    // expected refusal.
    try {
        decode();
    } catch (const DecodingError &error) {
        return error.toString();
    }
    // No value means that decoding succeeded, so a bare QVERIFY on the result asserts that the
    // input was refused.
    return std::nullopt;
}

} // namespace

class TestApiModels : public QObject
{
    Q_OBJECT

private slots:
    // Rows for tolerant decoding: missing, null or loosely typed fields have to give defaults or
    // text rather than an exception. The columns must match the QFETCH names and types in
    // appUser().
    void appUser_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("email");
        QTest::addColumn<std::optional<QString>>("defaultDeviceId");
        QTest::addColumn<QStringList>("devices");
        using Id = std::optional<QString>;
        QTest::newRow("empty object") << "{}" << "" << Id() << QStringList();
        // The payload also carries "id" and "is_active", the latter as text. appUser() compares
        // neither, so for them the row shows just that they don't stop the decoding.
        QTest::newRow("full")
            << R"({"id": 17, "email": "a@b.c", "default_device_id": "hub-1", "devices": ["hub-1", "hub-2"], "is_active": "yes"})"
            << "a@b.c" << Id("hub-1") << QStringList{"hub-1", "hub-2"};
        // Filtering removes the empty entry without sorting or merging: ["a", "", "b", "a"]
        // becomes a, b, a.
        QTest::newRow("empty ids dropped, duplicates kept")
            << R"({"devices": ["a", "", "b", "a"]})" << "" << Id() << QStringList{"a", "b", "a"};
        QTest::newRow("numbers become text") << R"({"devices": [7, "x"]})" << "" << Id() << QStringList{"7", "x"};
        // Null turns into empty text first and is then dropped by the same rule as "", leaving
        // just x.
        QTest::newRow("null element counts as empty") << R"({"devices": [null, "x"]})"
                                                      << "" << Id() << QStringList{"x"};
        // A "devices" value of the wrong type gives an empty list, unlike a wrongly typed "id",
        // which throws.
        QTest::newRow("devices not a list") << R"({"devices": "x"})" << "" << Id() << QStringList();
        QTest::newRow("numeric default id") << R"({"default_device_id": 42})" << "" << Id("42") << QStringList();
        QTest::newRow("null default id") << R"({"default_device_id": null})" << "" << Id() << QStringList();
        // The blanks around h survive, so the id is compared and passed on exactly as received.
        QTest::newRow("default id not trimmed") << R"({"default_device_id": " h "})"
                                                << "" << Id(" h ") << QStringList();
        // A fractional id is accepted because the requirement is a JSON number, not a whole one.
        // Null is accepted as well, as the next row shows.
        QTest::newRow("null email, numeric id") << R"({"email": null, "id": 3.5})" << "" << Id() << QStringList();
        QTest::newRow("null id") << R"({"id": null, "email": 5})" << "5" << Id() << QStringList();
    }
    void appUser()
    {
        QFETCH(QString, json);
        QFETCH(QString, email);
        QFETCH(std::optional<QString>, defaultDeviceId);
        QFETCH(QStringList, devices);
        // A DecodingError thrown here isn't caught, so a row that is refused by mistake fails
        // instead of being skipped.
        const AppUser user = AppUser::fromJson(object(json.toUtf8().constData()));
        QCOMPARE(user.email, email);
        QCOMPARE(user.defaultDeviceId, defaultDeviceId);
        QCOMPARE(user.devices, devices);
    }

    // Ids that are present but not numeric. Unlike the device ids, which convert between number
    // and text, "17" in quotes is refused here.
    void appUserIdMustBeANumber_data()
    {
        QTest::addColumn<QString>("json");
        QTest::newRow("text id") << R"({"id": "17"})";
        QTest::newRow("bool id") << R"({"id": true})";
        QTest::newRow("object id") << R"({"id": {}})";
    }
    void appUserIdMustBeANumber()
    {
        QFETCH(QString, json);
        const auto failure = decodingFailure([&] { AppUser::fromJson(object(json.toUtf8().constData())); });
        // QVERIFY returns from the slot when it fails, which keeps the dereferences of the
        // optional below from running on an empty one.
        QVERIFY(failure);
        QVERIFY2(failure->startsWith(QStringLiteral("DecodingError: ")), qPrintable(*failure));
        // The key is looked for with its quotes, so a message that merely contains the letters
        // "id" inside another word doesn't satisfy the test.
        QVERIFY(failure->contains(QStringLiteral("\"id\"")));
    }

    // Covers the token, the nested user and the way errors travel from the inner decoder to the
    // outer one.
    void authResult()
    {
        // An empty user object decodes to the same value as a default AppUser, and the number 123
        // becomes the text "123".
        const AuthResult numericToken = AuthResult::fromJson(object(R"({"token": 123, "user": {}})"));
        QCOMPARE(numericToken.token, QStringLiteral("123"));
        QCOMPARE(numericToken.user, AppUser());

        // A missing token and a null user are both tolerated. QString comparison treats null and
        // empty strings as equal, so the token check accepts either.
        const AuthResult noToken = AuthResult::fromJson(object(R"({"user": null})"));
        QCOMPARE(noToken.token, QString());
        QCOMPARE(noToken.user, AppUser());

        const AuthResult full =
            AuthResult::fromJson(object(R"({"token": "t", "user": {"email": "a@b.c", "devices": ["h"]}})"));
        QCOMPARE(full.token, QStringLiteral("t"));
        QCOMPARE(full.user.email, QStringLiteral("a@b.c"));
        QCOMPARE(full.user.devices, QStringList{"h"});

        // Null stands for "no user", but text or a list in its place is an error. The two calls
        // keep those wrong types apart.
        QVERIFY(decodingFailure([] { AuthResult::fromJson(object(R"({"token": "t", "user": "me"})")); }));
        QVERIFY(decodingFailure([] { AuthResult::fromJson(object(R"({"token": "t", "user": []})")); }));
        // The bad id sits one level down: the failure of the nested user must reach the caller of
        // AuthResult::fromJson and not be replaced by a default user.
        QVERIFY(decodingFailure([] { AuthResult::fromJson(object(R"({"user": {"id": "17"}})")); }));
    }

    // Decodes three payloads: one with all sections filled, an empty one, and one with null or
    // wrongly typed values that must still be accepted.
    void deviceSummary()
    {
        const DeviceSummary full = DeviceSummary::fromJson(object(R"({
            "device_id": "hub-1", "device_status": "active", "last_seen_ts": "2024-03-09T10:00:00Z",
            "kpis": {"events_24h": 3}, "consent": {"allowed": true}, "latest": {"pv_w": 1200},
            "profile": {"region": "eu"}, "control": {"mode": "auto"}, "ai": {"ai_status": "ok"},
            "traces": {"pv_w": [[1, 2]]}})"));
        QCOMPARE(full.deviceStatus, QStringLiteral("active"));
        QCOMPARE(full.lastSeenTs, std::optional<QString>("2024-03-09T10:00:00Z"));
        QCOMPARE(full.kpis, object(R"({"events_24h": 3})"));
        QCOMPARE(full.consent, object(R"({"allowed": true})"));
        // The latest, profile and control sections are optional objects, so "absent" stays
        // distinct from "present but empty". The kpis, consent, ai and traces sections are plain
        // objects, where absence reads as empty.
        QCOMPARE(full.latest, std::optional<QJsonObject>(object(R"({"pv_w": 1200})")));
        QCOMPARE(full.profile, std::optional<QJsonObject>(object(R"({"region": "eu"})")));
        QCOMPARE(full.control, std::optional<QJsonObject>(object(R"({"mode": "auto"})")));
        QCOMPARE(full.ai, object(R"({"ai_status": "ok"})"));
        QCOMPARE(full.traces, object(R"({"pv_w": [[1, 2]]})"));

        const DeviceSummary empty = DeviceSummary::fromJson(QJsonObject());
        // Decoding nothing must equal default construction, so a default given to a field in the
        // type has to agree with the decoder's fallback.
        QCOMPARE(empty, DeviceSummary());
        QCOMPARE(empty.lastSeenTs, std::nullopt);
        QCOMPARE(empty.latest, std::nullopt);

        // The optional sections accept a list, text or a number and come out as none. The plain
        // maps get null here, because other types make them throw, as
        // deviceSummaryRequiresObjectMaps() shows.
        const DeviceSummary loose = DeviceSummary::fromJson(object(R"({
            "device_status": null, "last_seen_ts": 1710000000, "kpis": null, "consent": null,
            "latest": [], "profile": "x", "control": 5, "ai": null, "traces": null})"));
        QCOMPARE(loose.deviceStatus, QString());
        // The numeric timestamp has to become plain digits, with no exponent or decimal point.
        QCOMPARE(loose.lastSeenTs, std::optional<QString>("1710000000"));
        QCOMPARE(loose.latest, std::nullopt);
        QCOMPARE(loose.profile, std::nullopt);
        QCOMPARE(loose.control, std::nullopt);
        QVERIFY(loose.kpis.isEmpty() && loose.consent.isEmpty() && loose.ai.isEmpty() && loose.traces.isEmpty());
    }

    // The traces' samples are read for the summary and its copies alike; a
    // copy whose traces are replaced reads its own, and the reading never
    // makes two equal summaries differ.
    void traceSamplesFollowTheTraces()
    {
        // In export_w the second timestamp doesn't parse, so its value 2 is dropped, while 3 stays
        // paired with 10:02 and doesn't move up a place. The "other" trace has well-formed samples
        // and still must not appear among the keys.
        const DeviceSummary first = DeviceSummary::fromJson(object(R"({"traces": {
            "export_w": {"ts": ["2024-03-09T10:00:00Z", "later", "2024-03-09T10:02:00Z"], "values": [1, 2, 3]},
            "other": {"ts": ["2024-03-09T10:00:00Z"], "values": [4]}}})"));
        DeviceSummary copy = first;
        const QList<trace_samples::Sample> exported{
            {QDateTime(QDate(2024, 3, 9), QTime(10, 0), Qt::UTC), 1},
            {QDateTime(QDate(2024, 3, 9), QTime(10, 2), Qt::UTC), 3}};
        // The samples are first asked for on the copy, before the original has been read, so the
        // copy can't depend on an earlier call on the original.
        QCOMPARE(copy.traceSamples().keys(), QStringList{"export_w"});
        QCOMPARE(copy.traceSamples().value("export_w"), exported);

        // Assigning the public field directly must be enough: the next traceSamples() call has to
        // notice the new traces without any reset call.
        copy.traces = object(R"({"pv_w": {"ts": ["2024-03-09T11:00:00Z"], "values": [7]}})");
        QCOMPARE(copy.traceSamples().keys(), QStringList{"pv_w"});
        // The original keeps its own samples, so whatever the two share must not be overwritten
        // through the copy.
        QCOMPARE(first.traceSamples().value("export_w"), exported);
        QVERIFY(first != copy);
        // The copy last read samples for pv_w. Once its traces match again, the two must compare
        // equal whatever was read in between.
        copy.traces = first.traces;
        QCOMPARE(copy, first);
        // The received object has to hold enough of the payload to rebuild an equal summary by
        // decoding it again.
        QCOMPARE(DeviceSummary::fromJson(first.received), first);
    }

    // One row for each of the four maps that must be objects, each with a different wrong type.
    // Null is left out because deviceSummary() expects it to be accepted.
    void deviceSummaryRequiresObjectMaps_data()
    {
        QTest::addColumn<QString>("json");
        QTest::newRow("kpis list") << R"({"kpis": []})";
        QTest::newRow("consent text") << R"({"consent": "yes"})";
        QTest::newRow("ai number") << R"({"ai": 1})";
        QTest::newRow("traces bool") << R"({"traces": false})";
    }
    void deviceSummaryRequiresObjectMaps()
    {
        QFETCH(QString, json);
        // Takes the key from the row itself: splitting {"kpis": []} at the quotes gives "{",
        // "kpis" and ": []}", and section 1 is kpis. The key under test must therefore come first
        // in the JSON.
        const QString key = json.section(QLatin1Char('"'), 1, 1);
        const auto failure = decodingFailure([&] { DeviceSummary::fromJson(object(json.toUtf8().constData())); });
        QVERIFY(failure);
        QVERIFY2(failure->contains(QLatin1Char('"') + key + QLatin1Char('"')), qPrintable(*failure));
    }

    // Follows the pattern of deviceSummary(): full, empty, then loose input, with more weight on
    // defaults that aren't empty.
    void rwaSummary()
    {
        const RwaSummary full = RwaSummary::fromJson(object(R"({
            "device_id": "hub-1", "device_id_hash": "0xabc", "oracle": "0xdef",
            "beneficiary_wallet": "0x123", "oracle_registered": true, "oracle_active": true,
            "oracle_ready": false, "next_action": "set_reference_price", "ekwh_token": "0x9",
            "live_submit_enabled": true, "oracle_device": {"x": 1},
            "ekwh_balance": {"raw": "12500", "display": 12.5, "symbol": "eKWH"},
            "reference_price": {"set": true, "value": "150", "decimals": "2", "display": 1.5}})"));
        QCOMPARE(full.deviceIdHash, QStringLiteral("0xabc"));
        QCOMPARE(full.oracle, QStringLiteral("0xdef"));
        QCOMPARE(full.beneficiaryWallet, std::optional<QString>("0x123"));
        QVERIFY(full.oracleRegistered && full.oracleActive && !full.oracleReady);
        QCOMPARE(full.nextAction, QStringLiteral("set_reference_price"));
        // The expected 12.5 comes from "display" and not from the "raw" text 12500. The outer
        // parentheses keep the commas inside the braces from splitting the macro's arguments.
        QCOMPARE(full.ekwhBalance, (EkwhBalance{12.5, QStringLiteral("eKWH")}));
        // Here too "display" supplies the price, 1.5, although "value" and "decimals" are in the
        // payload.
        QCOMPARE(full.referencePrice, (ReferencePrice{true, 1.5}));

        const RwaSummary empty = RwaSummary::fromJson(QJsonObject());
        QCOMPARE(empty, RwaSummary());
        // Some defaults are visible text or a unit: the next action falls back to "unknown" and
        // the balance symbol to "eKWH". The missing price is none rather than 0, while the missing
        // balance is 0.
        QCOMPARE(empty.nextAction, QStringLiteral("unknown"));
        QCOMPARE(empty.ekwhBalance, (EkwhBalance{0, QStringLiteral("eKWH")}));
        QCOMPARE(empty.referencePrice, (ReferencePrice{false, std::nullopt}));
        QCOMPARE(empty.beneficiaryWallet, std::nullopt);

        // Flags need a real JSON true: the text "true" and the number 1 both read as false,
        // without an error. Null is accepted for the three nested objects, unlike the list, number
        // and text in rwaSummaryRequiresObjects_data().
        const RwaSummary loose = RwaSummary::fromJson(object(R"({
            "oracle_registered": "true", "oracle_active": 1, "next_action": null,
            "beneficiary_wallet": null, "ekwh_balance": null, "reference_price": null,
            "oracle_device": null})"));
        QVERIFY(!loose.oracleRegistered && !loose.oracleActive);
        QCOMPARE(loose.nextAction, QStringLiteral("unknown"));
        QCOMPARE(loose.beneficiaryWallet, std::nullopt);
    }

    // The three nested objects, each given a value that is neither an object nor null. The row for
    // oracle_device matters because no decoded field of that name is compared elsewhere.
    void rwaSummaryRequiresObjects_data()
    {
        QTest::addColumn<QString>("json");
        QTest::newRow("oracle_device list") << R"({"oracle_device": []})";
        QTest::newRow("ekwh_balance number") << R"({"ekwh_balance": 12})";
        QTest::newRow("reference_price text") << R"({"reference_price": "1.5"})";
    }
    void rwaSummaryRequiresObjects()
    {
        QFETCH(QString, json);
        QVERIFY(decodingFailure([&] { RwaSummary::fromJson(object(json.toUtf8().constData())); }));
    }

    // An amount that can't be read gives 0, and a missing or null symbol gives "eKWH".
    void ekwhBalance_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<double>("display");
        QTest::addColumn<QString>("symbol");
        QTest::newRow("numeric text") << R"({"display": "12.5"})" << 12.5 << "eKWH";
        QTest::newRow("words") << R"({"display": "n/a"})" << 0.0 << "eKWH";
        QTest::newRow("null") << R"({"display": null, "symbol": null})" << 0.0 << "eKWH";
        // True must not be converted to 1, so a boolean counts as unreadable.
        QTest::newRow("bool") << R"({"display": true})" << 0.0 << "eKWH";
        QTest::newRow("number, own symbol") << R"({"display": 3, "symbol": "kWh"})" << 3.0 << "kWh";
        // The default replaces a missing or null symbol, not an empty one: "" is taken as sent.
        QTest::newRow("empty symbol kept") << R"({"symbol": ""})" << 0.0 << "";
        QTest::newRow("numeric symbol") << R"({"symbol": 1})" << 0.0 << "1";
    }
    void ekwhBalance()
    {
        QFETCH(QString, json);
        QFETCH(double, display);
        QFETCH(QString, symbol);
        const EkwhBalance balance = EkwhBalance::fromJson(object(json.toUtf8().constData()));
        QCOMPARE(balance.display, display);
        QCOMPARE(balance.symbol, symbol);
    }

    // The two fields are decoded independently, so a price may be present while isSet is false,
    // and isSet may be true without a price.
    void referencePrice_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("isSet");
        QTest::addColumn<std::optional<double>>("display");
        using D = std::optional<double>;
        QTest::newRow("set only") << R"({"set": true})" << true << D();
        // The text "true" doesn't set the flag, yet the price 2 in the same object is still read.
        QTest::newRow("set as text") << R"({"set": "true", "display": 2})" << false << D(2);
        // Numeric text may have blanks around it: " 1.25 " gives 1.25.
        QTest::newRow("numeric text") << R"({"display": " 1.25 "})" << false << D(1.25);
        // Unreadable text gives none here, whereas EkwhBalance turns "n/a" into 0.
        QTest::newRow("not parseable") << R"({"display": "soon"})" << false << D();
        QTest::newRow("null") << R"({"display": null})" << false << D();
        // Zero must survive as a value; a decoder that tested the number for truth would lose it.
        QTest::newRow("zero is a price") << R"({"set": true, "display": 0})" << true << D(0);
    }
    void referencePrice()
    {
        QFETCH(QString, json);
        QFETCH(bool, isSet);
        QFETCH(std::optional<double>, display);
        const ReferencePrice price = ReferencePrice::fromJson(object(json.toUtf8().constData()));
        QCOMPARE(price.isSet, isSet);
        QCOMPARE(price.display, display);
    }
};

// Runs the tests under a QCoreApplication, with no display needed. The .moc include after it is
// required because a class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestApiModels)
#include "tst_api_models.moc"
