/*
 * Checks the home page's wording and its estimate of the energy exported today, table by table.
 * The text helpers take a string or a few optional figures and must return exactly the expected
 * sentence, so many rows are there to fix which rule wins when several fit. The estimate starts
 * from JSON traces, which trace_samples::read() turns into samples before home::estimateKwhToday()
 * sums them up to a fixed "now". That moment lies just after local midnight, so the rows can tell
 * the local day from the UTC day.
 */
#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

#include "features/home/home_logic.h"
#include "models/trace_samples.h"

#include <optional>

using OptNum = std::optional<double>;
// Lets Qt Test keep the optional in a data column and fetch it back. An empty OptNum is a figure
// that is not known, which the rows keep apart from 0.
Q_DECLARE_METATYPE(OptNum)

// A zone away from UTC with a fixed offset in March, so a mix-up of local
// time and UTC shows up.
static const bool kZoneSet = [] {
    // Runs while statics are initialised, before main() starts the tests, so the zone is in place
    // for the first local time they work out.
    qputenv("TZ", "Europe/Berlin");
    return true;
}();

namespace {

QDateTime local(int y, int mo, int d, int h, int mi, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::LocalTime);
}

// Stamps and values are two parallel lists, matched by position. Nothing here makes them equally
// long, and some rows below use that.
QJsonObject exportTrace(const QJsonArray &ts, const QJsonArray &values)
{
    return QJsonObject{{"export_w", QJsonObject{{"ts", ts}, {"values", values}}}};
}

} // namespace

class TestHomeLogic : public QObject
{
    Q_OBJECT
private slots:
    // If this check fails, Qt Test runs none of the tests, so no row is judged in the wrong zone.
    void initTestCase() { QVERIFY(kZoneSet); }

    void nextActionLabel_data()
    {
        QTest::addColumn<QString>("nextAction");
        QTest::addColumn<QString>("expected");
        QTest::newRow("underscores") << "set_reference_price" << "Next: set reference price";
        QTest::newRow("trimmed") << "  register_oracle  " << "Next: register oracle";
        QTest::newRow("unknown") << "unknown" << "Next: unknown";
        QTest::newRow("empty") << "" << "Next —";
        // Trimming comes before the test for an empty action, so blanks give the dash and not
        // "Next: " with nothing after it.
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
        // "normal" is compared without its outer blanks and without regard to case.
        QTest::newRow("normal any case") << " NORMAL " << "Normal";
        QTest::newRow("sell") << "SELL" << "Sell Excess Power";
        // Words are looked for anywhere in the action, and "export" means selling just as "sell"
        // does.
        QTest::newRow("hold and export") << "hold_then_export" << "Sell Excess Power";
        // Holds both words; selling is decided before storing.
        QTest::newRow("sell before store") << "store_or_sell" << "Sell Excess Power";
        QTest::newRow("store") << "Store" << "Store Excess Power";
        QTest::newRow("charge") << "charge_battery" << "Store Excess Power";
        QTest::newRow("shift") << "Shift loads" << "Shift Excess Power";
        // Trimming serves the comparison only: an action that fits no rule comes back with its
        // blanks and capitals.
        QTest::newRow("unmatched kept exactly") << " Hold Steady " << " Hold Steady ";
        // Normal must be the whole action, unlike the other words, which may stand among more
        // text.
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
        // The surplus is taken to last for two hours: 1500 W * 2 h = 3.0 kWh.
        QTest::newRow("sell 1500 W")
            << "Sell Excess Power" << OptNum(1500.0) << OptNum() << OptNum()
            << "Sell 3.0 kWh surplus energy over the next 2 hours at optimal grid demand.";
        // A positive surplus decides the sentence first, so the energy today and the battery level
        // given here go unused.
        QTest::newRow("store 1000 W")
            << "Store Excess Power" << OptNum(1000.0) << OptNum(2.0) << OptNum(50.0)
            << "Store 2.0 kWh surplus energy over the next 2 hours to increase battery reserve.";
        QTest::newRow("shift 250 W")
            << "Shift Excess Power" << OptNum(250.0) << OptNum() << OptNum()
            << "Shift flexible loads over the next 2 hours to use 0.5 kWh of surplus energy.";
        // There is a surplus but no known action, so the sentence names no amount.
        QTest::newRow("unmatched policy with surplus")
            << "Hold" << OptNum(800.0) << OptNum() << OptNum()
            << "Optimize surplus energy over the next 2 hours based on live conditions.";
        // Twice 1e308 is beyond the largest double, about 1.8e308. Only the number gives way to a
        // dash; the sentence stays.
        QTest::newRow("surplus too large to show")
            << "Sell Excess Power" << OptNum(1e308) << OptNum() << OptNum()
            << "Sell — kWh surplus energy over the next 2 hours at optimal grid demand.";
        // A surplus of 0 counts as none. The battery level is then asked before the energy today,
        // although both are known.
        QTest::newRow("no surplus, battery")
            << "Sell Excess Power" << OptNum(0.0) << OptNum(3.0) << OptNum(40.0)
            << "Optimization is active. Monitoring surplus, price signals, and battery reserve.";
        // A battery at 0 is treated like an unknown one, so the energy today chooses the text.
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
        // The status code is found inside the message text; there is no separate code to go by.
        QTest::newRow("403") << "ApiError [bad response]: The request returned status 403" << unavailable;
        QTest::newRow("401") << "ApiError [bad response]: status 401" << unavailable;
        QTest::newRow("forbidden") << "FORBIDDEN" << unavailable;
        QTest::newRow("session not found") << "detail: Session_Not_Found" << unavailable;
        // Fits two groups at once. Refused access is tested before connection trouble, so the 403
        // wins.
        QTest::newRow("status before connection words")
            << "ApiError [connection error]: 403" << unavailable;
        QTest::newRow("connection error") << "ApiError [connection error]: Connection refused" << unreachable;
        QTest::newRow("socket exception") << "SocketException: Connection reset" << unreachable;
        QTest::newRow("xmlhttprequest") << "XMLHttpRequest onError callback" << unreachable;
        // A timeout is not counted as an unreachable backend and gets the general text.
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

    // An interval counts in full when its later sample falls on the local day of "now". Its energy
    // is the mean of both powers times the seconds between them, over 3600 and 1000 for kWh. A sum
    // of nothing gives no value instead of 0.
    void estimateKwhToday_data()
    {
        QTest::addColumn<QJsonObject>("traces");
        QTest::addColumn<OptNum>("expected");
        // now is 00:30 local on 10 March, i.e. still 9 March in UTC.
        QTest::newRow("interval across midnight counts")
            << exportTrace({"2026-03-09T23:50:00", "2026-03-10T00:10:00"}, {1000, 1000})
            << OptNum(1000.0 * 1200 / 3600 / 1000);
        // The same instants as in the row before: 23:50 and 00:10 local. All 1200 s count,
        // including the ten minutes before midnight: 0.333 kWh.
        QTest::newRow("UTC stamps across local midnight")
            << exportTrace({"2026-03-09T22:50:00Z", "2026-03-09T23:10:00Z"}, {1000, 1000})
            << OptNum(1000.0 * 1200 / 3600 / 1000);
        // Both samples share the UTC date of "now", 9 March, so code that compared UTC dates would
        // wrongly count them.
        QTest::newRow("both samples yesterday")
            << exportTrace({"2026-03-09T22:00:00", "2026-03-09T23:00:00"}, {1000, 1000}) << OptNum();
        // The mean is 900 W over 20 minutes: 0.3 kWh.
        QTest::newRow("trapezoid of two values")
            << exportTrace({"2026-03-10T00:00:00", "2026-03-10T00:20:00"}, {600, 1200}) << OptNum(0.3);
        // The -500 is raised to 0 before the mean is taken: 500 W for half an hour is 0.25 kWh.
        // Averaging the raw values would give 0.125.
        QTest::newRow("negative value counts as zero")
            << exportTrace({"2026-03-10T00:00:00", "2026-03-10T00:30:00"}, {-500, 1000}) << OptNum(0.25);
        QTest::newRow("7 hour gap adds nothing")
            << exportTrace({"2026-03-09T17:20:00", "2026-03-10T00:20:00"}, {1000, 1000}) << OptNum();
        // The limit itself is already too long; the next row, one second shorter at 21599 s,
        // counts.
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
        // Pairs end with the shorter list, so only the first 12 minutes count.
        QTest::newRow("extra elements ignored")
            << exportTrace({"2026-03-10T00:00:00", "2026-03-10T00:12:00", "2026-03-10T00:24:00"}, {1000, 1000})
            << OptNum(0.2);
        // The bad stamp is dropped together with its value, and the interval runs from the first
        // sample to the third: 18 minutes, 0.3 kWh.
        QTest::newRow("unparseable stamp skipped, previous kept")
            << exportTrace({"2026-03-10T00:00:00", "soon", "2026-03-10T00:18:00"}, {1000, 99999, 1000})
            << OptNum(0.3);
        // Text is not read as a number even when it looks like one, so 99999 stays out and the 12
        // minutes join its neighbours.
        QTest::newRow("numeric text value skipped")
            << exportTrace({"2026-03-10T00:00:00", "2026-03-10T00:06:00", "2026-03-10T00:12:00"}, {1000, "99999", 1000})
            << OptNum(0.2);
        // The step back adds nothing but still becomes the previous sample. The last step then
        // covers 00:05 to 00:20: 15 minutes, 0.25 kWh.
        QTest::newRow("out of order adds only the forward step")
            << exportTrace({"2026-03-10T00:20:00", "2026-03-10T00:05:00", "2026-03-10T00:20:00"}, {1000, 1000, 1000})
            << OptNum(0.25);
        QTest::newRow("repeated stamp adds nothing")
            << exportTrace({"2026-03-10T00:10:00", "2026-03-10T00:10:00"}, {1000, 1000}) << OptNum();
        // Stamps must be text; numbers are dropped, which leaves no sample to sum.
        QTest::newRow("numeric stamps never parse")
            << exportTrace({1773100800, 1773101400}, {1000, 1000}) << OptNum();
        QTest::newRow("no export series") << QJsonObject{{"pv_w", QJsonObject{}}} << OptNum();
        QTest::newRow("series not an object") << QJsonObject{{"export_w", QJsonArray{1, 2}}} << OptNum();
        // Traces of the wrong shape give no value, the same as absent ones, and raise no error.
        QTest::newRow("stamps not a list")
            << QJsonObject{{"export_w", QJsonObject{{"ts", "2026-03-10"}, {"values", QJsonArray{1, 2}}}}} << OptNum();
        QTest::newRow("no traces") << QJsonObject() << OptNum();
    }
    void estimateKwhToday()
    {
        QFETCH(QJsonObject, traces);
        QFETCH(OptNum, expected);
        // Handed over in UTC, so the estimate has to turn it back into local time to know which
        // day is today.
        const QDateTime now = local(2026, 3, 10, 0, 30).toUTC();
        const OptNum got = home::estimateKwhToday(trace_samples::read(traces, "export_w"), now);
        QCOMPARE(got.has_value(), expected.has_value());
        // The check above ended the test if only one side had a value, so *got exists here. The
        // small tolerance allows for rounding in the floating-point sums.
        if (expected)
            QVERIFY2(qAbs(*got - *expected) < 1e-9, qPrintable(QString::number(*got, 'g', 12)));
    }
};

QTEST_GUILESS_MAIN(TestHomeLogic)
#include "tst_home_logic.moc"
