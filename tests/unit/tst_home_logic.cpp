#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

#include "features/home/home_logic.h"

#include <optional>

using OptTime = std::optional<QDateTime>;
using OptNum = std::optional<double>;
Q_DECLARE_METATYPE(OptTime)
Q_DECLARE_METATYPE(OptNum)
Q_DECLARE_METATYPE(std::optional<QString>)

// A zone away from UTC with a fixed offset in March, so a mix-up of local
// time and UTC shows up.
static const bool kZoneSet = [] {
    qputenv("TZ", "Europe/Berlin");
    return true;
}();

namespace {

QDateTime local(int y, int mo, int d, int h, int mi, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::LocalTime);
}

QDateTime utc(int y, int mo, int d, int h, int mi, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

QJsonObject exportTrace(const QJsonArray &ts, const QJsonArray &values)
{
    return QJsonObject{{"export_w", QJsonObject{{"ts", ts}, {"values", values}}}};
}

} // namespace

class TestHomeLogic : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(kZoneSet); }

    void tryParse_data()
    {
        QTest::addColumn<std::optional<QString>>("text");
        QTest::addColumn<OptTime>("expected");
        QTest::newRow("none") << std::optional<QString>() << OptTime();
        QTest::newRow("empty") << std::optional<QString>("") << OptTime();
        QTest::newRow("blank") << std::optional<QString>("   ") << OptTime();
        QTest::newRow("not trimmed") << std::optional<QString>(" 2026-03-10T08:00:00Z") << OptTime();
        QTest::newRow("words") << std::optional<QString>("yesterday") << OptTime();
        QTest::newRow("epoch digits") << std::optional<QString>("1773129600") << OptTime();
        QTest::newRow("no month 13") << std::optional<QString>("2026-13-01") << OptTime();
        QTest::newRow("no 30 February") << std::optional<QString>("2026-02-30T10:00:00Z") << OptTime();
        QTest::newRow("no hour 25") << std::optional<QString>("2026-03-10T25:00:00Z") << OptTime();
        QTest::newRow("date only is local midnight")
            << std::optional<QString>("2026-03-10") << OptTime(local(2026, 3, 10, 0, 0));
        QTest::newRow("no zone is local") << std::optional<QString>("2026-03-10T08:15:30")
                                          << OptTime(local(2026, 3, 10, 8, 15, 30));
        QTest::newRow("space separator") << std::optional<QString>("2026-03-10 08:15")
                                         << OptTime(local(2026, 3, 10, 8, 15));
        QTest::newRow("Z") << std::optional<QString>("2026-03-10T08:15:30Z") << OptTime(utc(2026, 3, 10, 8, 15, 30));
        QTest::newRow("fraction and offset") << std::optional<QString>("2026-03-10T10:15:30.25+02:00")
                                             << OptTime(utc(2026, 3, 10, 8, 15, 30, 250));
        QTest::newRow("microseconds") << std::optional<QString>("2026-03-10T08:15:30.123456Z")
                                      << OptTime(utc(2026, 3, 10, 8, 15, 30, 123));
        QTest::newRow("negative offset without colon") << std::optional<QString>("2026-03-10T03:15-0530")
                                                       << OptTime(utc(2026, 3, 10, 8, 45));
        QTest::newRow("hour-only offset") << std::optional<QString>("2026-03-10T09:00:00+01")
                                          << OptTime(utc(2026, 3, 10, 8, 0));
    }
    void tryParse()
    {
        QFETCH(std::optional<QString>, text);
        QFETCH(OptTime, expected);
        const OptTime got = home::tryParse(text);
        QCOMPARE(got.has_value(), expected.has_value());
        if (expected)
            QCOMPARE(got->toMSecsSinceEpoch(), expected->toMSecsSinceEpoch());
    }

    // The three age texts for a time `msecs` before now (negative: in the future).
    void ages_data()
    {
        QTest::addColumn<qint64>("msecs");
        QTest::addColumn<QString>("humanNowish");
        QTest::addColumn<QString>("ago");
        QTest::addColumn<qint64>("minsAgo");
        QTest::newRow("now") << 0LL << "Just now" << "0s" << 0LL;
        QTest::newRow("14.9 s cut to 14") << 14'999LL << "Just now" << "14s" << 0LL;
        QTest::newRow("15 s") << 15'000LL << "15s ago" << "15s" << 0LL;
        QTest::newRow("42 s") << 42'000LL << "42s ago" << "42s" << 0LL;
        QTest::newRow("59.9 s") << 59'999LL << "59s ago" << "59s" << 0LL;
        QTest::newRow("1 min") << 60'000LL << "1m ago" << "1m" << 1LL;
        QTest::newRow("3 min 59 s") << 239'000LL << "3m ago" << "3m" << 3LL;
        QTest::newRow("12 min") << 720'000LL << "12m ago" << "12m" << 12LL;
        QTest::newRow("59 min 59 s") << 3'599'000LL << "59m ago" << "59m" << 59LL;
        QTest::newRow("1 h") << 3'600'000LL << "1h ago" << "1h" << 60LL;
        QTest::newRow("61 min") << 3'660'000LL << "1h ago" << "1h" << 61LL;
        QTest::newRow("2 h 5 min") << 7'500'000LL << "2h ago" << "2h" << 125LL;
        QTest::newRow("half a second ahead") << -500LL << "Just now" << "0s" << 0LL;
        QTest::newRow("a minute ahead") << -60'000LL << "Just now" << "0s" << 0LL;
        QTest::newRow("two hours ahead") << -7'200'000LL << "Just now" << "0s" << 0LL;
    }
    void ages()
    {
        QFETCH(qint64, msecs);
        QFETCH(QString, humanNowish);
        QFETCH(QString, ago);
        QFETCH(qint64, minsAgo);
        const QDateTime now = utc(2026, 3, 10, 12, 0);
        // The same instant given in another zone must read the same.
        for (const QDateTime &time : {now.addMSecs(-msecs), now.addMSecs(-msecs).toLocalTime()}) {
            QCOMPARE(home::humanNowish(time, now), humanNowish);
            QCOMPARE(home::ago(time, now), ago);
            QCOMPARE(home::minsAgo(time, now), minsAgo);
        }
    }

    void fmtW_data()
    {
        QTest::addColumn<OptNum>("watts");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << OptNum() << "+— W";
        QTest::newRow("zero") << OptNum(0.0) << "+0 W";
        QTest::newRow("small negative rounds to +0") << OptNum(-0.4) << "+0 W";
        QTest::newRow("negative") << OptNum(-20.4) << "-20 W";
        QTest::newRow("negative half away from zero") << OptNum(-20.5) << "-21 W";
        QTest::newRow("export -150") << OptNum(-150.0) << "-150 W";
        QTest::newRow("positive half away from zero") << OptNum(1234.5) << "+1235 W";
        QTest::newRow("positive") << OptNum(1800.0) << "+1800 W";
    }
    void fmtW()
    {
        QFETCH(OptNum, watts);
        QFETCH(QString, expected);
        QCOMPARE(home::fmtW(watts), expected);
    }

    void shortHex_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << "" << "";
        QTest::newRow("12 characters whole") << "0x1234567890" << "0x1234567890";
        QTest::newRow("13 characters cut") << "0x1234567890a" << "0x1234...890a";
        QTest::newRow("address") << "0xAbCdEf0123456789aBcDeF0123456789abcdef01" << "0xAbCd...ef01";
    }
    void shortHex()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(home::shortHex(text), expected);
    }

    void nextActionLabel_data()
    {
        QTest::addColumn<QString>("nextAction");
        QTest::addColumn<QString>("expected");
        QTest::newRow("underscores") << "set_reference_price" << "Next: set reference price";
        QTest::newRow("trimmed") << "  register_oracle  " << "Next: register oracle";
        QTest::newRow("unknown") << "unknown" << "Next: unknown";
        QTest::newRow("empty") << "" << "Next —";
        QTest::newRow("blank") << "   " << "Next —";
    }
    void nextActionLabel()
    {
        QFETCH(QString, nextAction);
        QFETCH(QString, expected);
        QCOMPARE(home::nextActionLabel(nextAction), expected);
    }

    void policyLabel_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << "" << "Normal";
        QTest::newRow("blank") << "   " << "Normal";
        QTest::newRow("normal any case") << " NORMAL " << "Normal";
        QTest::newRow("sell") << "SELL" << "Sell Excess Power";
        QTest::newRow("hold and export") << "hold_then_export" << "Sell Excess Power";
        QTest::newRow("sell before store") << "store_or_sell" << "Sell Excess Power";
        QTest::newRow("store") << "Store" << "Store Excess Power";
        QTest::newRow("charge") << "charge_battery" << "Store Excess Power";
        QTest::newRow("shift") << "Shift loads" << "Shift Excess Power";
        QTest::newRow("unmatched kept exactly") << " Hold Steady " << " Hold Steady ";
        QTest::newRow("normal with more is unmatched") << "normal mode" << "normal mode";
    }
    void policyLabel()
    {
        QFETCH(QString, action);
        QFETCH(QString, expected);
        QCOMPARE(home::policyLabel(action), expected);
    }

    void aiOptimizationText_data()
    {
        QTest::addColumn<QString>("policy");
        QTest::addColumn<OptNum>("surplus");
        QTest::addColumn<OptNum>("kwhToday");
        QTest::addColumn<OptNum>("battery");
        QTest::addColumn<QString>("expected");
        QTest::newRow("sell 1500 W")
            << "Sell Excess Power" << OptNum(1500.0) << OptNum() << OptNum()
            << "Sell 3.0 kWh surplus energy over the next 2 hours at optimal grid demand.";
        QTest::newRow("store 1000 W")
            << "Store Excess Power" << OptNum(1000.0) << OptNum(2.0) << OptNum(50.0)
            << "Store 2.0 kWh surplus energy over the next 2 hours to increase battery reserve.";
        QTest::newRow("shift 250 W")
            << "Shift Excess Power" << OptNum(250.0) << OptNum() << OptNum()
            << "Shift flexible loads over the next 2 hours to use 0.5 kWh of surplus energy.";
        QTest::newRow("unmatched policy with surplus")
            << "Hold" << OptNum(800.0) << OptNum() << OptNum()
            << "Optimize surplus energy over the next 2 hours based on live conditions.";
        QTest::newRow("surplus too large to show")
            << "Sell Excess Power" << OptNum(1e308) << OptNum() << OptNum()
            << "Sell — kWh surplus energy over the next 2 hours at optimal grid demand.";
        QTest::newRow("no surplus, battery")
            << "Sell Excess Power" << OptNum(0.0) << OptNum(3.0) << OptNum(40.0)
            << "Optimization is active. Monitoring surplus, price signals, and battery reserve.";
        QTest::newRow("energy today only")
            << "Normal" << OptNum() << OptNum(1.2) << OptNum(0.0)
            << "Optimization is active. Tracking today\u2019s energy profile and updating recommendations.";
        QTest::newRow("negative surplus, nothing else")
            << "Sell Excess Power" << OptNum(-100.0) << OptNum() << OptNum()
            << "Optimization is active. Pull to refresh to update live conditions.";
        QTest::newRow("nothing") << "Normal" << OptNum() << OptNum() << OptNum()
                                 << "Optimization is active. Pull to refresh to update live conditions.";
    }
    void aiOptimizationText()
    {
        QFETCH(QString, policy);
        QFETCH(OptNum, surplus);
        QFETCH(OptNum, kwhToday);
        QFETCH(OptNum, battery);
        QFETCH(QString, expected);
        QCOMPARE(home::aiOptimizationText(policy, surplus, kwhToday, battery), expected);
    }

    void friendlyHomeError_data()
    {
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("expected");
        const QString unavailable =
            "Live backend data is unavailable right now. The node can still be paired locally.";
        const QString unreachable = "Could not reach the backend just now. Check the connection and try again.";
        const QString other = "Live backend data could not be loaded right now.";
        QTest::newRow("403") << "ApiError [bad response]: The request returned status 403" << unavailable;
        QTest::newRow("401") << "ApiError [bad response]: status 401" << unavailable;
        QTest::newRow("forbidden") << "FORBIDDEN" << unavailable;
        QTest::newRow("session not found") << "detail: Session_Not_Found" << unavailable;
        QTest::newRow("status before connection words")
            << "ApiError [connection error]: 403" << unavailable;
        QTest::newRow("connection error") << "ApiError [connection error]: Connection refused" << unreachable;
        QTest::newRow("socket exception") << "SocketException: Connection reset" << unreachable;
        QTest::newRow("xmlhttprequest") << "XMLHttpRequest onError callback" << unreachable;
        QTest::newRow("timeout") << "ApiError [receive timeout]: no answer" << other;
        QTest::newRow("500") << "ApiError [bad response]: status 500" << other;
        QTest::newRow("decoding") << "DecodingError: kpis is not an object" << other;
        QTest::newRow("empty") << "" << other;
    }
    void friendlyHomeError()
    {
        QFETCH(QString, error);
        QFETCH(QString, expected);
        QCOMPARE(home::friendlyHomeError(error), expected);
    }

    void estimateKwhTodayFromTrace_data()
    {
        QTest::addColumn<QJsonObject>("traces");
        QTest::addColumn<OptNum>("expected");
        // now is 00:30 local on 10 March, i.e. still 9 March in UTC.
        QTest::newRow("interval across midnight counts")
            << exportTrace({"2026-03-09T23:50:00", "2026-03-10T00:10:00"}, {1000, 1000}) << OptNum(1000.0 * 1200 / 3600 / 1000);
        QTest::newRow("UTC stamps across local midnight")
            << exportTrace({"2026-03-09T22:50:00Z", "2026-03-09T23:10:00Z"}, {1000, 1000})
            << OptNum(1000.0 * 1200 / 3600 / 1000);
        QTest::newRow("both samples yesterday")
            << exportTrace({"2026-03-09T22:00:00", "2026-03-09T23:00:00"}, {1000, 1000}) << OptNum();
        QTest::newRow("trapezoid of two values")
            << exportTrace({"2026-03-10T00:00:00", "2026-03-10T00:20:00"}, {600, 1200}) << OptNum(0.3);
        QTest::newRow("negative value counts as zero")
            << exportTrace({"2026-03-10T00:00:00", "2026-03-10T00:30:00"}, {-500, 1000}) << OptNum(0.25);
        QTest::newRow("7 hour gap adds nothing")
            << exportTrace({"2026-03-09T17:20:00", "2026-03-10T00:20:00"}, {1000, 1000}) << OptNum();
        QTest::newRow("gap of exactly 6 hours adds nothing")
            << exportTrace({"2026-03-09T18:20:00", "2026-03-10T00:20:00"}, {1000, 1000}) << OptNum();
        QTest::newRow("gap just under 6 hours counts")
            << exportTrace({"2026-03-09T18:20:01", "2026-03-10T00:20:00"}, {1000, 1000})
            << OptNum(1000.0 * 21599 / 3600 / 1000);
        QTest::newRow("all zero or negative")
            << exportTrace({"2026-03-10T00:00:00", "2026-03-10T00:10:00", "2026-03-10T00:20:00"}, {0, -20, 0})
            << OptNum();
        QTest::newRow("single pair") << exportTrace({"2026-03-10T00:00:00"}, {1000}) << OptNum();
        QTest::newRow("one list too short")
            << exportTrace({"2026-03-10T00:00:00", "2026-03-10T00:10:00"}, {1000}) << OptNum();
        QTest::newRow("extra elements ignored")
            << exportTrace({"2026-03-10T00:00:00", "2026-03-10T00:12:00", "2026-03-10T00:24:00"}, {1000, 1000})
            << OptNum(0.2);
        QTest::newRow("unparseable stamp skipped, previous kept")
            << exportTrace({"2026-03-10T00:00:00", "soon", "2026-03-10T00:18:00"}, {1000, 99999, 1000})
            << OptNum(0.3);
        QTest::newRow("numeric text value skipped")
            << exportTrace({"2026-03-10T00:00:00", "2026-03-10T00:06:00", "2026-03-10T00:12:00"}, {1000, "99999", 1000})
            << OptNum(0.2);
        QTest::newRow("out of order adds only the forward step")
            << exportTrace({"2026-03-10T00:20:00", "2026-03-10T00:05:00", "2026-03-10T00:20:00"}, {1000, 1000, 1000})
            << OptNum(0.25);
        QTest::newRow("repeated stamp adds nothing")
            << exportTrace({"2026-03-10T00:10:00", "2026-03-10T00:10:00"}, {1000, 1000}) << OptNum();
        QTest::newRow("numeric stamps never parse")
            << exportTrace({1773100800, 1773101400}, {1000, 1000}) << OptNum();
        QTest::newRow("no export series") << QJsonObject{{"pv_w", QJsonObject{}}} << OptNum();
        QTest::newRow("series not an object") << QJsonObject{{"export_w", QJsonArray{1, 2}}} << OptNum();
        QTest::newRow("stamps not a list")
            << QJsonObject{{"export_w", QJsonObject{{"ts", "2026-03-10"}, {"values", QJsonArray{1, 2}}}}} << OptNum();
        QTest::newRow("no traces") << QJsonObject() << OptNum();
    }
    void estimateKwhTodayFromTrace()
    {
        QFETCH(QJsonObject, traces);
        QFETCH(OptNum, expected);
        const QDateTime now = local(2026, 3, 10, 0, 30).toUTC();
        const OptNum got = home::estimateKwhTodayFromTrace(traces, now);
        QCOMPARE(got.has_value(), expected.has_value());
        if (expected)
            QVERIFY2(qAbs(*got - *expected) < 1e-9, qPrintable(QString::number(*got, 'g', 12)));
    }
};

QTEST_GUILESS_MAIN(TestHomeLogic)
#include "tst_home_logic.moc"
