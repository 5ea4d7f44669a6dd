// The readers of a hub's summary that every screen shares: which entries
// count, and what an entry of the wrong kind gives.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "models/summary_readers.h"

#include <QtTest>

#include <optional>

// A zone away from UTC with a fixed offset in March, so a mix-up of local
// time and UTC shows up.
static const bool kZoneSet = [] {
    // Runs during static initialisation, before main, so the zone is in the environment before a
    // test converts a local time. On 10 March, the date most rows use, Berlin is one hour ahead of
    // UTC: 08:00 UTC is 09:00 local.
    qputenv("TZ", "Europe/Berlin");
    return true;
}();

namespace {

// Takes the parts as wall-clock time in the zone set above, so local(2026, 3, 10, 8, 15, 30) is
// the instant 07:15:30 UTC.
[[maybe_unused]] QDateTime local(int y, int mo, int d, int h, int mi, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::LocalTime);
}

// Takes the same parts as UTC. Rows whose text carries "Z" or an offset state their expected
// instant with this one.
QDateTime utc(int y, int mo, int d, int h, int mi, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

} // namespace

using OptTime = std::optional<QDateTime>;
using OptNum = std::optional<double>;

namespace {

// Text that does not parse, or whose top level is not an object, gives an empty object here. A
// typo in a row's JSON therefore shows up as absent values, not as a parse error.
DeviceSummary fromJson(const QByteArray &json)
{
    return DeviceSummary::fromJson(QJsonDocument::fromJson(json).object());
}

} // namespace

// Qt Test runs each private slot as a test and first calls the slot of the same name ending in
// _data, if there is one, to fill its table. QFETCH finds a column by its name and type, so both
// must agree with the addColumn call, and the values streamed into a row must follow the column
// order.
class TestSummaryReaders : public QObject
{
    Q_OBJECT
private slots:
    // Reading the flag keeps the static that sets the zone in use.
    void initTestCase() { QVERIFY(kZoneSet); }

    // "last_seen_ts" as every screen reads it: an ISO 8601 date-time, not trimmed.
    void lastSeen_data()
    {
        // The column is optional so that a missing entry and an empty text are separate rows,
        // though both must give no time.
        QTest::addColumn<std::optional<QString>>("text");
        QTest::addColumn<OptTime>("expected");
        QTest::newRow("none") << std::optional<QString>() << OptTime();
        QTest::newRow("empty") << std::optional<QString>("") << OptTime();
        QTest::newRow("blank") << std::optional<QString>("   ") << OptTime();
        // One leading space is enough to make the text invalid, unlike the status and the
        // connector names, which are trimmed before use.
        QTest::newRow("not trimmed") << std::optional<QString>(" 2026-03-10T08:00:00Z") << OptTime();
        QTest::newRow("words") << std::optional<QString>("yesterday") << OptTime();
        // As epoch seconds these digits would be 2026-03-10T08:00:00Z, but a bare number is not an
        // ISO date-time and must give nothing.
        QTest::newRow("epoch digits") << std::optional<QString>("1773129600") << OptTime();
        QTest::newRow("no month 13") << std::optional<QString>("2026-13-01") << OptTime();
        // A date that does not exist is refused, not rolled over to 2 March.
        QTest::newRow("no 30 February") << std::optional<QString>("2026-02-30T10:00:00Z") << OptTime();
        QTest::newRow("no hour 25") << std::optional<QString>("2026-03-10T25:00:00Z") << OptTime();
        // Local midnight is 23:00 UTC on 9 March, so reading the date as UTC would be off by one
        // hour and fail here.
        QTest::newRow("date only is local midnight")
            << std::optional<QString>("2026-03-10") << OptTime(local(2026, 3, 10, 0, 0));
        // Without a zone the text is wall-clock time: 08:15:30 here is 07:15:30 UTC.
        QTest::newRow("no zone is local") << std::optional<QString>("2026-03-10T08:15:30")
                                          << OptTime(local(2026, 3, 10, 8, 15, 30));
        QTest::newRow("space separator") << std::optional<QString>("2026-03-10 08:15")
                                         << OptTime(local(2026, 3, 10, 8, 15));
        QTest::newRow("Z") << std::optional<QString>("2026-03-10T08:15:30Z") << OptTime(utc(2026, 3, 10, 8, 15, 30));
        // The offset is subtracted and the fraction kept: 10:15:30.25 at +02:00 is 08:15:30 UTC
        // and 250 ms.
        QTest::newRow("fraction and offset") << std::optional<QString>("2026-03-10T10:15:30.25+02:00")
                                             << OptTime(utc(2026, 3, 10, 8, 15, 30, 250));
        // Digits beyond the millisecond are dropped, so .123456 gives 123 ms.
        QTest::newRow("microseconds") << std::optional<QString>("2026-03-10T08:15:30.123456Z")
                                      << OptTime(utc(2026, 3, 10, 8, 15, 30, 123));
        // A negative offset is added back to reach UTC: 03:15 plus 5 h 30 min is 08:45.
        QTest::newRow("negative offset without colon") << std::optional<QString>("2026-03-10T03:15-0530")
                                                       << OptTime(utc(2026, 3, 10, 8, 45));
        QTest::newRow("hour-only offset") << std::optional<QString>("2026-03-10T09:00:00+01")
                                          << OptTime(utc(2026, 3, 10, 8, 0));
    }
    void lastSeen()
    {
        QFETCH(std::optional<QString>, text);
        QFETCH(OptTime, expected);
        DeviceSummary s;
        // Set on the field directly, so the text reaches the reader without passing through the
        // JSON decoding that the other tests use.
        s.lastSeenTs = text;
        const OptTime got = summary::lastSeen(s);
        // QCOMPARE leaves the function when it fails, so past this line both sides hold a value or
        // neither does, and got can be dereferenced whenever expected can.
        QCOMPARE(got.has_value(), expected.has_value());
        if (expected)
            QCOMPARE(got->toMSecsSinceEpoch(), expected->toMSecsSinceEpoch());
    }

    void status_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("status");
        // Trimming and lower-casing are both needed to get from " ACTIVE " to "active".
        QTest::newRow("trimmed and lower-cased") << QByteArray(R"({"device_status": " ACTIVE "})") << "active";
        QTest::newRow("absent") << QByteArray("{}") << "";
        // The kind of the entry is not held against it here: the number 3 comes out as the text
        // "3", where the time readers give nothing for a number.
        QTest::newRow("a number as text") << QByteArray(R"({"device_status": 3})") << "3";
    }
    void status()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, status);
        // The summary comes from JSON, so the row covers the decoding and the reader together.
        QCOMPARE(summary::status(fromJson(json)), status);
    }

    void latestSample_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QJsonObject>("payload");
        QTest::addColumn<OptTime>("sampleTime");
        QTest::newRow("both") << QByteArray(R"({"latest": {"ts": "2026-03-10T08:00:00Z", "payload": {"pv_w": 1}}})")
                              << QJsonObject{{"pv_w", 1}} << OptTime(utc(2026, 3, 10, 8, 0));
        QTest::newRow("no latest") << QByteArray("{}") << QJsonObject() << OptTime();
        // An array in place of the object counts as no sample at all: the payload is empty and
        // there is no time.
        QTest::newRow("latest not an object") << QByteArray(R"({"latest": [1]})") << QJsonObject() << OptTime();
        // The number would be a plausible epoch time, yet only text is read as a time. The payload
        // is an array, so it becomes an empty object.
        QTest::newRow("payload not an object, ts a number")
            << QByteArray(R"({"latest": {"ts": 1773129600, "payload": [1, 2]}})") << QJsonObject() << OptTime();
        QTest::newRow("ts not a date") << QByteArray(R"({"latest": {"ts": "soon"}})") << QJsonObject() << OptTime();
    }
    void latestSample()
    {
        QFETCH(QByteArray, json);
        QFETCH(QJsonObject, payload);
        QFETCH(OptTime, sampleTime);
        const DeviceSummary s = fromJson(json);
        QCOMPARE(summary::payload(s), payload);
        // Comparing the optionals checks presence and value at once, so a time where none is
        // expected fails as well.
        QCOMPARE(summary::sampleTime(s), sampleTime);
    }

    void maps_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QJsonObject>("control");
        QTest::addColumn<QJsonObject>("profile");
        QTest::addColumn<QJsonObject>("connectorConfig");
        // The connector config sits inside the profile, so its object is expected twice: nested in
        // the profile and on its own.
        QTest::newRow("all there")
            << QByteArray(R"({"control": {"mode": "auto"}, "profile": {"connector_type": "lan",
                             "connector_config": {"source_connector_type": "fronius"}}})")
            << QJsonObject{{"mode", "auto"}}
            << QJsonObject{{"connector_type", "lan"},
                           {"connector_config", QJsonObject{{"source_connector_type", "fronius"}}}}
            << QJsonObject{{"source_connector_type", "fronius"}};
        QTest::newRow("absent") << QByteArray("{}") << QJsonObject() << QJsonObject() << QJsonObject();
        // The profile is handed on as it is, with the text "x" still in it. Only the reader that
        // needs an object there turns it into an empty one.
        QTest::newRow("of other kinds")
            << QByteArray(R"({"control": "manual", "profile": {"connector_config": "x"}})") << QJsonObject()
            << QJsonObject{{"connector_config", "x"}} << QJsonObject();
    }
    void maps()
    {
        QFETCH(QByteArray, json);
        QFETCH(QJsonObject, control);
        QFETCH(QJsonObject, profile);
        QFETCH(QJsonObject, connectorConfig);
        const DeviceSummary s = fromJson(json);
        QCOMPARE(summary::control(s), control);
        QCOMPARE(summary::profile(s), profile);
        QCOMPARE(summary::connectorConfig(s), connectorConfig);
    }

    // The stored connector names, as text and trimmed; blank counts as none.
    void connectorNames_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<std::optional<QString>>("connectorType");
        QTest::addColumn<std::optional<QString>>("sourceType");
        using Opt = std::optional<QString>;
        QTest::newRow("both, with blanks")
            << QByteArray(R"({"profile": {"connector_type": " Bluetooth \u0028Universal\u0029 ",
                             "connector_config": {"source_connector_type": " SMA "}}})")
            << Opt("Bluetooth (Universal)") << Opt("SMA");
        QTest::newRow("no profile") << QByteArray("{}") << Opt() << Opt();
        // A JSON null and a text of blanks both end as no name, so a caller has to test for one
        // case only.
        QTest::newRow("null and blank")
            << QByteArray(R"({"profile": {"connector_type": null,
                             "connector_config": {"source_connector_type": "  "}}})")
            << Opt() << Opt();
        // The number 7 becomes the text "7". The config is itself a text, so there is no object to
        // look in and the source type is none.
        QTest::newRow("numbers as text, config not an object")
            << QByteArray(R"({"profile": {"connector_type": 7, "connector_config": "sma"}})") << Opt("7")
            << Opt();
    }
    void connectorNames()
    {
        QFETCH(QByteArray, json);
        QFETCH(std::optional<QString>, connectorType);
        QFETCH(std::optional<QString>, sourceType);
        const DeviceSummary s = fromJson(json);
        QCOMPARE(summary::connectorType(s), connectorType);
        QCOMPARE(summary::sourceConnectorType(s), sourceType);
    }

    // The value keeps its JSON kind: 7 stays a number and "7" stays text, so telling them apart is
    // left to the caller. With no entry the result is undefined, which QJsonValue keeps distinct
    // from null.
    void events24h()
    {
        QCOMPARE(summary::events24h(fromJson(R"({"kpis": {"events_24h": 7}})")), QJsonValue(7));
        QCOMPARE(summary::events24h(fromJson(R"({"kpis": {"events_24h": "7"}})")), QJsonValue("7"));
        QVERIFY(summary::events24h(fromJson("{}")).isUndefined());
    }

    void payloadFigures_data()
    {
        QTest::addColumn<QJsonObject>("payload");
        QTest::addColumn<OptNum>("battery");
        QTest::addColumn<OptNum>("surplus");
        QTest::addColumn<QString>("aiAction");
        // An export figure is taken as it is, sign included: the result is -150, not 3000 - 1200 =
        // 1800, and it is not raised to 0.
        QTest::newRow("export wins") << QJsonObject{{"export_w", -150}, {"pv_w", 3000}, {"power_w", 1200}}
                                     << OptNum() << OptNum(-150.0) << "";
        QTest::newRow("pv minus power") << QJsonObject{{"pv_w", 3000}, {"power_w", 1200}, {"battery_soc", 64}}
                                        << OptNum(64.0) << OptNum(1800.0) << "";
        // Only the computed figure has a floor: 500 - 1200 = -700 becomes 0.
        QTest::newRow("pv below power is 0") << QJsonObject{{"pv_w", 500}, {"power_w", 1200}} << OptNum()
                                             << OptNum(0.0) << "";
        // This is the strict reading. The same export text gives 1500 in surplusOrText below.
        QTest::newRow("numeric text is no number")
            << QJsonObject{{"export_w", "1500"}, {"battery_soc", "64"}} << OptNum() << OptNum() << "";
        QTest::newRow("effective action wins") << QJsonObject{{"ai_action_effective", "shift"}, {"ai_action", "sell"}}
                                               << OptNum() << OptNum() << "shift";
        // An empty text counts as no action, so the plain entry is used. "Store" keeps its
        // capital, as the action is not lower-cased the way the status is.
        QTest::newRow("empty effective falls back")
            << QJsonObject{{"ai_action_effective", ""}, {"ai_action", "Store"}} << OptNum() << OptNum() << "Store";
        QTest::newRow("action not text") << QJsonObject{{"ai_action", 1}} << OptNum() << OptNum() << "";
    }
    void payloadFigures()
    {
        QFETCH(QJsonObject, payload);
        QFETCH(OptNum, battery);
        QFETCH(OptNum, surplus);
        QFETCH(QString, aiAction);
        // The battery figure has no reader of its own in this test; it goes through the general
        // number reader by key.
        QCOMPARE(summary::number(payload, "battery_soc"), battery);
        QCOMPARE(summary::surplusW(payload), surplus);
        QCOMPARE(summary::aiAction(payload), aiAction);
    }

    // The lenient surplus also takes numeric text, and nothing else.
    void surplusOrText_data()
    {
        QTest::addColumn<QJsonObject>("payload");
        QTest::addColumn<OptNum>("surplus");
        QTest::newRow("export as text") << QJsonObject{{"export_w", "1500"}} << OptNum(1500.0);
        // Text and number may be mixed within one difference: "3000" less 1200 is 1800.
        QTest::newRow("pv and power as text") << QJsonObject{{"pv_w", "3000"}, {"power_w", 1200}} << OptNum(1800.0);
        // Text that is not a number counts as absent, so the difference is used: 900 - 1200 =
        // -300, raised to 0.
        QTest::newRow("export not numeric falls back")
            << QJsonObject{{"export_w", "lots"}, {"pv_w", 900}, {"power_w", 1200}} << OptNum(0.0);
        // The result must be none and not a NaN, which would not even compare equal to itself.
        QTest::newRow("NaN text") << QJsonObject{{"export_w", "NaN"}} << OptNum();
        QTest::newRow("a boolean") << QJsonObject{{"export_w", true}} << OptNum();
    }
    void surplusOrText()
    {
        QFETCH(QJsonObject, payload);
        QFETCH(OptNum, surplus);
        QCOMPARE(summary::surplusWOrText(payload), surplus);
    }

    // The hub's own mode: "auto" as a boolean first, then "mode".
    void controlAuto_data()
    {
        QTest::addColumn<QByteArray>("json");
        // Three outcomes are needed: automatic, manual, and none where the hub does not say which.
        QTest::addColumn<std::optional<bool>>("expected");
        // A boolean "auto" outranks "mode", even where the two contradict each other.
        QTest::newRow("auto true") << QByteArray(R"({"control": {"auto": true, "mode": "manual"}})")
                                   << std::optional<bool>(true);
        QTest::newRow("auto false") << QByteArray(R"({"control": {"auto": false}})") << std::optional<bool>(false);
        // The text "true" is no boolean, so it is passed over and "manual" decides, which gives
        // false.
        QTest::newRow("auto as text, mode manual")
            << QByteArray(R"({"control": {"auto": "true", "mode": "manual"}})") << std::optional<bool>(false);
        QTest::newRow("mode auto") << QByteArray(R"({"control": {"mode": "auto"}})") << std::optional<bool>(true);
        QTest::newRow("mode normal") << QByteArray(R"({"control": {"mode": "normal"}})") << std::optional<bool>();
        // The mode is matched with its case, unlike the status: "AUTO" is neither of the two known
        // words and gives none.
        QTest::newRow("mode in capitals") << QByteArray(R"({"control": {"mode": "AUTO"}})") << std::optional<bool>();
        QTest::newRow("no control") << QByteArray("{}") << std::optional<bool>();
    }
    void controlAuto()
    {
        QFETCH(QByteArray, json);
        QFETCH(std::optional<bool>, expected);
        QCOMPARE(summary::controlAuto(fromJson(json)), expected);
    }

    void sampleOrLastSeen_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<OptTime>("expected");
        // The two times differ by an hour, so the result shows which of them was used.
        QTest::newRow("sample wins")
            << QByteArray(R"({"last_seen_ts": "2026-03-10T07:00:00Z", "latest": {"ts": "2026-03-10T08:00:00Z"}})")
            << OptTime(utc(2026, 3, 10, 8, 0));
        // A sample time that cannot be read counts as absent, so the last-seen time still gets its
        // turn.
        QTest::newRow("bad sample falls back")
            << QByteArray(R"({"last_seen_ts": "2026-03-10T07:00:00Z", "latest": {"ts": "soon"}})")
            << OptTime(utc(2026, 3, 10, 7, 0));
        // The fallback is as strict as lastSeen itself: the leading space makes the text invalid,
        // so nothing is left to use.
        QTest::newRow("neither") << QByteArray(R"({"last_seen_ts": " 2026-03-10T07:00:00Z"})") << OptTime();
    }
    void sampleOrLastSeen()
    {
        QFETCH(QByteArray, json);
        QFETCH(OptTime, expected);
        QCOMPARE(summary::sampleOrLastSeen(fromJson(json)), expected);
    }
};

// Creates a core application only, so the test runs without a display. The .moc include after it
// is needed because a class with Q_OBJECT is declared in a source file.
QTEST_GUILESS_MAIN(TestSummaryReaders)
#include "tst_summary_readers.moc"
