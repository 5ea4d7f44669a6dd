// The search for a hub's plan details in the summary's control map and
// telemetry payload: every key name, at every depth, which value wins, and
// what a value that does not convert gives.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "models/plan_details.h"

#include <QtTest>

#include <cmath>
#include <limits>
#include <optional>

namespace {

using OptTime = std::optional<QDateTime>;
using OptNum = std::optional<double>;

// Text that does not parse, or is not an object, gives an empty object and no error, so a slip in
// a row's JSON behaves like an empty map.
QJsonObject object(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

// `value` under `key`, `depth` objects down ("a" / "b" / ...).
QJsonObject nested(const QString &key, const QJsonValue &value, int depth)
{
    // Wraps from the inside out: depth 0 is {key: value}, and depth 2 is {"level1": {"level0":
    // {key: value}}}.
    QJsonObject o{{key, value}};
    for (int i = 0; i < depth; ++i)
        o = QJsonObject{{QStringLiteral("level%1").arg(i), o}};
    return o;
}

// The same instant as 1750507200 seconds since the epoch. It is fixed in UTC, so the expected
// values do not depend on the machine's zone.
const QDateTime kNoon = QDateTime(QDate(2025, 6, 21), QTime(12, 0), Qt::UTC);

} // namespace

class TestPlanDetails : public QObject
{
    Q_OBJECT
private slots:
    // Every name of every field, at the top, nested, and in the payload.
    void everyKey_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("inPayload");
        // The key lists are the ones the search itself uses, so a key added there gets its rows
        // here without an edit. The field names must match those compared in everyKey(), where an
        // unknown name would fall through to estimatedCharge.
        const QList<QPair<QString, QStringList>> fields{
            {"windowStart", plan::kWindowStartKeys}, {"windowEnd", plan::kWindowEndKeys},
            {"plannedKwh", plan::kPlannedKwhKeys},   {"pricePerKwh", plan::kPricePerKwhKeys},
            {"estimatedGain", plan::kGainKeys},      {"estimatedCharge", plan::kChargeKeys}};
        for (const auto &[field, keys] : fields) {
            for (const QString &key : keys) {
                // At the top, one object down and three down. With the two sources below, each key
                // yields six rows.
                for (int depth : {0, 1, 3}) {
                    for (bool inPayload : {false, true}) {
                        const QByteArray name = QStringLiteral("%1 %2 depth %3 %4")
                                                    .arg(field, key)
                                                    .arg(depth)
                                                    .arg(QString::fromLatin1(inPayload ? "payload" : "control"))
                                                    .toUtf8();
                        // newRow() copies the tag, so the byte array may go at the end of the loop
                        // body.
                        QTest::newRow(name.constData()) << field << key << depth << inPayload;
                    }
                }
            }
        }
    }
    void everyKey()
    {
        QFETCH(QString, field);
        QFETCH(QString, key);
        QFETCH(int, depth);
        QFETCH(bool, inPayload);
        // The two window fields get ISO text and the others a number, since a value of the wrong
        // kind would convert to nothing.
        const bool isTime = field.startsWith("window");
        const QJsonValue value = isTime ? QJsonValue("2025-06-21T12:00:00Z") : QJsonValue(2.5);
        const QJsonObject where = nested(key, value, depth);
        // The other source is left empty, so the value can only have come from the place under
        // test.
        const plan::PlanDetails d =
            inPayload ? plan::fromPayloads({}, where) : plan::fromPayloads(where, {});

        plan::PlanDetails expected;
        if (field == "windowStart")
            expected.windowStart = kNoon;
        else if (field == "windowEnd")
            expected.windowEnd = kNoon;
        else if (field == "plannedKwh")
            expected.plannedKwh = 2.5;
        else if (field == "pricePerKwh")
            expected.pricePerKwh = 2.5;
        else if (field == "estimatedGain")
            expected.estimatedGain = 2.5;
        else
            expected.estimatedCharge = 2.5;
        // The whole struct is compared, which also catches a key that fills a second field by
        // mistake.
        QCOMPARE(d, expected);
        QVERIFY(!d.isEmpty());
    }

    // Which value wins when several are there.
    void precedence_data()
    {
        QTest::addColumn<QByteArray>("control");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<OptNum>("kwh");
        // The source counts before the key order: energy_kwh in control beats planned_kwh in the
        // payload, although planned_kwh is the earlier key.
        QTest::newRow("control before payload")
            << QByteArray(R"({"energy_kwh": 1})") << QByteArray(R"({"planned_kwh": 2})") << OptNum(1.0);
        QTest::newRow("key order at one level")
            << QByteArray(R"({"kwh": 3, "planned_kwh": 1, "energy_kwh": 2})") << QByteArray("{}") << OptNum(1.0);
        // Every key is tried on a level before the search goes down, so the outer kwh of 3 beats
        // the nested planned_kwh of 1.
        QTest::newRow("own level before a nested earlier key")
            << QByteArray(R"({"kwh": 3, "plan": {"planned_kwh": 1}})") << QByteArray("{}") << OptNum(3.0);
        QTest::newRow("nested found in control")
            << QByteArray(R"({"plan": {"planned_kwh": 1}})") << QByteArray(R"({"planned_kwh": 2})") << OptNum(1.0);
        // Null counts as absent and the search moves on to the next key. Other values that do not
        // convert are treated differently, as the rows further down show.
        QTest::newRow("null is skipped")
            << QByteArray(R"({"planned_kwh": null, "energy_kwh": 4})") << QByteArray("{}") << OptNum(4.0);
        QTest::newRow("null everywhere in control goes to payload")
            << QByteArray(R"({"planned_kwh": null, "plan": {"kwh": null}})") << QByteArray(R"({"kwh": 5})")
            << OptNum(5.0);
        // QJsonObject sorts its keys, so "a" is visited before "b" although the text lists it
        // second.
        QTest::newRow("nested objects in the object's order")
            << QByteArray(R"({"b": {"kwh": 2}, "a": {"kwh": 1}})") << QByteArray("{}") << OptNum(1.0);
        // The search goes depth first: a.x.kwh lies two levels down, yet it is reached before
        // b.kwh at one level down.
        QTest::newRow("a deeper branch searched before the next sibling")
            << QByteArray(R"({"a": {"x": {"kwh": 1}}, "b": {"kwh": 2}})") << QByteArray("{}") << OptNum(1.0);
        QTest::newRow("lists are not searched")
            << QByteArray(R"({"plans": [{"kwh": 1}]})") << QByteArray(R"({"kwh": 2})") << OptNum(2.0);
        // The search ends at the first value that is not null, and conversion comes afterwards.
        // "lots" therefore gives none, and the 2 in the payload is not used instead.
        QTest::newRow("text that is no number stops the search")
            << QByteArray(R"({"planned_kwh": "lots"})") << QByteArray(R"({"energy_kwh": 2})") << OptNum();
        QTest::newRow("numeric text") << QByteArray(R"({"planned_kwh": " 2.5 "})") << QByteArray("{}")
                                      << OptNum(2.5);
        QTest::newRow("NaN as text") << QByteArray(R"({"planned_kwh": "NaN"})") << QByteArray("{}") << OptNum();
        QTest::newRow("Infinity as text")
            << QByteArray(R"({"planned_kwh": "Infinity"})") << QByteArray("{}") << OptNum();
        QTest::newRow("a boolean") << QByteArray(R"({"planned_kwh": true})") << QByteArray("{}") << OptNum();
        // The object is itself the value found, so the kwh inside it is not looked at.
        QTest::newRow("an object under the key")
            << QByteArray(R"({"planned_kwh": {"kwh": 1}})") << QByteArray("{}") << OptNum();
        QTest::newRow("huge but finite") << QByteArray(R"({"planned_kwh": 1e300})") << QByteArray("{}")
                                         << OptNum(1e300);
    }
    void precedence()
    {
        QFETCH(QByteArray, control);
        QFETCH(QByteArray, payload);
        QFETCH(OptNum, kwh);
        QCOMPARE(plan::fromPayloads(object(control), object(payload)).plannedKwh, kwh);
    }

    // Times: ISO text, seconds, milliseconds, and what gives none.
    void dates_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<OptTime>("expected");
        const qint64 secs = kNoon.toSecsSinceEpoch();
        QTest::newRow("iso with zone") << QJsonValue("2025-06-21T14:00:00+02:00") << OptTime(kNoon);
        // Seconds and milliseconds are told apart by size alone: 1750507200 lies below 10^12, and
        // the same instant in milliseconds, 1750507200000, lies above it.
        QTest::newRow("seconds") << QJsonValue(double(secs)) << OptTime(kNoon);
        QTest::newRow("milliseconds") << QJsonValue(double(secs) * 1000) << OptTime(kNoon);
        // Rounding would give 12:00:01; the fraction has to be dropped.
        QTest::newRow("seconds with a fraction cut") << QJsonValue(double(secs) + 0.9) << OptTime(kNoon);
        // The limit itself belongs to seconds, which puts this row far in the future. The next
        // row, larger by one, is read as milliseconds and falls in September 2001.
        QTest::newRow("10^12 is still seconds")
            << QJsonValue(1e12) << OptTime(QDateTime::fromSecsSinceEpoch(1000000000000LL, Qt::UTC));
        QTest::newRow("just above 10^12 is milliseconds")
            << QJsonValue(1e12 + 1) << OptTime(QDateTime::fromMSecsSinceEpoch(1000000000001LL, Qt::UTC));
        QTest::newRow("zero") << QJsonValue(0) << OptTime();
        QTest::newRow("negative") << QJsonValue(-5) << OptTime();
        // Positive, but with the fraction cut it would be the epoch itself, and zero gives no time
        // either.
        QTest::newRow("below one second") << QJsonValue(0.5) << OptTime();
        // 8.64e15 ms is 100 million days after the epoch, the last instant accepted. One second
        // more, in the next row, gives none.
        QTest::newRow("largest instant")
            << QJsonValue(8.64e15) << OptTime(QDateTime::fromMSecsSinceEpoch(8640000000000000LL, Qt::UTC));
        QTest::newRow("beyond every clock") << QJsonValue(8.64e15 + 1000) << OptTime();
        QTest::newRow("1e300") << QJsonValue(1e300) << OptTime();
        QTest::newRow("text not a date") << QJsonValue("tomorrow") << OptTime();
        // asDouble() reads numbers from text, but asDate() takes text as ISO only, so epoch
        // seconds in quotes are refused.
        QTest::newRow("numeric text is no time") << QJsonValue("1750507200") << OptTime();
        QTest::newRow("a boolean") << QJsonValue(true) << OptTime();
    }
    void dates()
    {
        QFETCH(QJsonValue, value);
        QFETCH(OptTime, expected);
        QCOMPARE(plan::asDate(value), expected);
        // The same through the search, as a window end.
        QCOMPARE(plan::fromPayloads(QJsonObject{{"window_end_ts", value}}, {}).windowEnd, expected);
    }

    // JSON text cannot spell infinity or NaN as numbers, so these values are built in C++ and
    // given to the converters directly.
    void nonFiniteNumbers()
    {
        QCOMPARE(plan::asDouble(QJsonValue(std::numeric_limits<double>::infinity())), OptNum());
        QCOMPARE(plan::asDouble(QJsonValue(std::numeric_limits<double>::quiet_NaN())), OptNum());
        QCOMPARE(plan::asDate(QJsonValue(std::numeric_limits<double>::infinity())), OptTime());
        QCOMPARE(plan::asDate(QJsonValue(std::numeric_limits<double>::quiet_NaN())), OptTime());
        // Beyond the double range of about 1.8e308, so the text must give none and not infinity.
        QCOMPARE(plan::asDouble(QJsonValue("1e400")), OptNum());
    }

    // The backend's own arrangement: window, energy and gain in the control
    // map's plan, price and charge deep in the payload.
    void theLocalBackendsShape()
    {
        const QJsonObject control = object(R"({"mode": "manual", "auto": false, "plan": {"intent": "store",
            "end_at": "2025-06-21T15:00:00Z", "planned_kwh": 1.25, "window_start_ts": "2025-06-21T13:00:00Z",
            "gain_kvt": 0.4}})");
        const QJsonObject payload = object(R"({"export_w": 800, "market": {"tariff": {"grid_price_per_kwh": 0.31}},
            "settlement": {"estimate": {"estimated_charge_kvt": 0.035}}})");
        // Six fields from two maps: the first four lie one level down in control, while price and
        // charge are found two levels down in different branches of the payload.
        const plan::PlanDetails d = plan::fromPayloads(control, payload);
        QCOMPARE(d.windowStart, OptTime(QDateTime(QDate(2025, 6, 21), QTime(13, 0), Qt::UTC)));
        QCOMPARE(d.windowEnd, OptTime(QDateTime(QDate(2025, 6, 21), QTime(15, 0), Qt::UTC)));
        QCOMPARE(d.plannedKwh, OptNum(1.25));
        QCOMPARE(d.pricePerKwh, OptNum(0.31));
        QCOMPARE(d.estimatedGain, OptNum(0.4));
        QCOMPARE(d.estimatedCharge, OptNum(0.035));
        // A plan that holds only an intent fills none of the fields, so the result counts as empty
        // even though a plan object is there.
        QVERIFY(plan::fromPayloads(object(R"({"mode": "auto", "plan": {"intent": "hold"}})"), {}).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestPlanDetails)
#include "tst_plan_details.moc"
