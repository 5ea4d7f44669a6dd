// The control screen's texts for the plan details and its two formats.

#include "features/control/control_texts.h"

#include <QtTest>

#include <optional>

// A zone away from UTC, so a mix-up of local time and UTC shows up.
static const bool kZoneSet = [] {
    // The zone has to be in the environment before Qt first converts a local time, and this
    // initializer runs before main. On the date used below Berlin is two hours ahead of UTC, so a
    // skipped conversion is off by two hours.
    qputenv("TZ", "Europe/Berlin");
    return true;
}();

using control::Plan;
using plan::PlanDetails;

namespace {

// Builds a clock time on one fixed summer day, so the offset to UTC is the same two hours wherever
// this helper is used.
QDateTime local(int h, int m)
{
    return QDateTime(QDate(2025, 6, 21), QTime(h, m), Qt::LocalTime);
}

// Window 13:05 to 14:30 local, 2.46 kWh at 0.3 a kWh, gain 1.96, charge 0.05.
PlanDetails full()
{
    PlanDetails d;
    // The window is stored in UTC while the expected texts are local: 13:05 is held as 11:05 UTC
    // and must still come out as "1:05 PM".
    d.windowStart = local(13, 5).toUTC();
    d.windowEnd = local(14, 30).toUTC();
    d.plannedKwh = 2.46;
    d.pricePerKwh = 0.3;
    d.estimatedGain = 2.0;
    d.estimatedCharge = 0.05;
    return d;
}

// Sets the energy alone and leaves the rest as a default PlanDetails has it, so the rows can show
// how a text copes with a missing window, price or gain.
PlanDetails energyOnly(double kwh)
{
    PlanDetails d;
    d.plannedKwh = kwh;
    return d;
}

} // namespace

// Qt Test keeps row values in QVariants, so a type used in addColumn and QFETCH must be known to
// the meta-type system. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(PlanDetails)
Q_DECLARE_METATYPE(Plan)

class TestControlTexts : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this slot once, before the first test function.
    void initTestCase() { QVERIFY(kZoneSet); }

    void labels_data()
    {
        QTest::addColumn<PlanDetails>("details");
        QTest::addColumn<Plan>("plan");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("power");

        // The window of full() as the titles show it, on a 12-hour clock.
        const QString window = "from 1:05 PM to 2:30 PM";
        const QString empty = "Awaiting live device data";
        // With nothing known, the title keeps the plan's word and the subtitle is the same waiting
        // text for the four plans, not the plan's own sentence.
        QTest::newRow("empty sell") << PlanDetails{} << Plan::Sell << "SELL —" << empty << "—";
        QTest::newRow("empty store") << PlanDetails{} << Plan::Store << "STORE —" << empty << "—";
        QTest::newRow("empty shift") << PlanDetails{} << Plan::Shift << "SHIFT —" << empty << "—";
        QTest::newRow("empty hold") << PlanDetails{} << Plan::Hold << "HOLD —" << empty << "—";

        // Energy of 2.46 is rounded to one decimal and gets a plus sign, while the whole gain of
        // 2.0 is written as "2".
        QTest::newRow("sell with window") << full() << Plan::Sell << "SELL +2.5 kWh to grid " + window
                                          << QString::fromUtf8("at 0.3/kWh  \u00B7  ~2 KVT") << "+2.5 kWh";
        QTest::newRow("store with window") << full() << Plan::Store << "STORE +2.5 kWh in battery " + window
                                           << "Charge battery using surplus power" << "+2.5 kWh";
        // The shift title carries the window but no energy; the energy appears in the power label
        // only.
        QTest::newRow("shift with window") << full() << Plan::Shift << "SHIFT load " + window
                                           << "Delay heavy loads into surplus window" << "+2.5 kWh";
        // Hold moves no energy, so its power label stays a dash although the details hold 2.46
        // kWh.
        QTest::newRow("hold with window")
            << full() << Plan::Hold << "HOLD export + storage changes " + window
            << "Pause automated energy actions until live control data updates." << "—";

        // One known figure is enough to leave the waiting text. The subtitle then keeps its shape,
        // with a dash for the price and another for the gain.
        QTest::newRow("sell without window or price")
            << energyOnly(2.5) << Plan::Sell << "SELL +2.5 kWh" << QString::fromUtf8("at —/kWh  \u00B7  ~—")
            << "+2.5 kWh";
        QTest::newRow("store without window") << energyOnly(2.5) << Plan::Store << "STORE +2.5 kWh in battery"
                                              << "Charge battery using surplus power" << "+2.5 kWh";
        // A shift title depends on the window alone: the known 2.5 kWh doesn't save it from the
        // dash, yet still fills the power label.
        QTest::newRow("shift without window, energy known")
            << energyOnly(2.5) << Plan::Shift << "SHIFT —" << "Delay heavy loads into surplus window" << "+2.5 kWh";
        QTest::newRow("hold without window") << energyOnly(2.5) << Plan::Hold << "HOLD —"
                                             << "Pause automated energy actions until live control data updates."
                                             << "—";
        // A lone end time gives no "from ... to ..." part, but it does count as data, so the
        // subtitle is the sell sentence and not the waiting text.
        PlanDetails endOnly;
        endOnly.windowEnd = local(14, 30);
        QTest::newRow("one window end is no window, energy unknown")
            << endOnly << Plan::Sell << "SELL —" << QString::fromUtf8("at —/kWh  \u00B7  ~—") << "—";

        // Figures too large to show are treated like missing ones, for either sign, which keeps
        // hundreds of digits out of the labels. The details still don't count as empty.
        PlanDetails huge = energyOnly(1e300);
        huge.pricePerKwh = 1e300;
        huge.estimatedGain = -1e300;
        QTest::newRow("huge figures show a dash")
            << huge << Plan::Sell << "SELL —" << QString::fromUtf8("at —/kWh  \u00B7  ~—") << "—";
    }
    void labels()
    {
        // QFETCH finds a column by the variable's name, so these names must match the strings
        // given to addColumn.
        QFETCH(PlanDetails, details);
        QFETCH(Plan, plan);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        QFETCH(QString, power);
        QCOMPARE(control::titleFor(details, plan), title);
        QCOMPARE(control::subtitleFor(details, plan), subtitle);
        QCOMPARE(control::powerLabelFor(details, plan), power);
    }

    void figures_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("gain");
        QTest::newRow("whole") << 2.0 << "2" << "Est. Gain: ~ 2 KVT";
        QTest::newRow("rounded to one decimal") << 2.46 << "2.5" << "Est. Gain: ~ 2.5 KVT";
        // 0.04 is not whole, so it gets one decimal and reads "0.0", while an exact zero reads
        // "0". Whether a number is whole is therefore settled before it is rounded.
        QTest::newRow("small") << 0.04 << "0.0" << "Est. Gain: ~ 0.0 KVT";
        QTest::newRow("negative") << -1.26 << "-1.3" << "Est. Gain: ~ -1.3 KVT";
        QTest::newRow("zero") << 0.0 << "0" << "Est. Gain: ~ 0 KVT";
        // Nine digits are the most that are shown: 999999999 passes, and 1e9 in the next row gives
        // a dash.
        QTest::newRow("largest shown") << 999999999.0 << "999999999" << "Est. Gain: ~ 999999999 KVT";
        QTest::newRow("too large") << 1e9 << "" << "Est. Gain: —";
        QTest::newRow("1e300") << 1e300 << "" << "Est. Gain: —";
    }
    void figures()
    {
        QFETCH(double, x);
        QFETCH(QString, number);
        QFETCH(QString, gain);
        // A number that can't be shown comes back without a value, which is compared here as an
        // empty string.
        QCOMPARE(control::fmtNumber(x).value_or(QString()), number);
        PlanDetails d;
        d.estimatedGain = x;
        QCOMPARE(control::gainLabel(d), gain);
        d.estimatedCharge = x;
        // The expected charge text is the gain text with one word changed. The copy is needed
        // because replace() alters the string it is called on.
        QCOMPARE(control::chargeLabel(d), QString(gain).replace("Gain", "Charge"));
    }

    void absentFigures()
    {
        QCOMPARE(control::gainLabel({}), QString("Est. Gain: —"));
        QCOMPARE(control::chargeLabel({}), QString("Est. Charge: —"));
        // Without a window end the answer is a dash, not "Ended": an unknown end is not a past
        // one.
        QCOMPARE(control::remainingLabel({}, local(12, 0)), QString("—"));
    }

    void remaining_data()
    {
        QTest::addColumn<qint64>("secondsAhead");
        QTest::addColumn<QString>("text");
        QTest::newRow("90 minutes") << qint64(90 * 60) << "1h 30m remain";
        QTest::newRow("1 hour 5 minutes") << qint64(65 * 60) << "1h 05m remain";
        QTest::newRow("26 hours") << qint64(26 * 3600) << "26h 00m remain";
        // Seconds are cut off, not rounded up, and minutes keep two digits, so 40 seconds read as
        // "0h 00m".
        QTest::newRow("40 seconds") << qint64(40) << "0h 00m remain";
        QTest::newRow("now") << qint64(0) << "0h 00m remain";
        QTest::newRow("a minute ago") << qint64(-60) << "Ended";
        // The sign has to be tested on the seconds. In whole minutes, -1 second would become 0 and
        // read "0h 00m remain", as in the row for now.
        QTest::newRow("a second ago") << qint64(-1) << "Ended";
        // 8640000000000 s / 3600 = 2400000000 hours, more than a signed 32-bit integer holds, so
        // the hours need a wider type.
        QTest::newRow("275 000 years") << qint64(8640000000000LL) << "2400000000h 00m remain";
    }
    void remaining()
    {
        QFETCH(qint64, secondsAhead);
        QFETCH(QString, text);
        const QDateTime now = local(12, 0);
        PlanDetails d;
        // The end is in UTC and `now` is local, so the remaining time must come from the instants,
        // not from the two clock readings.
        d.windowEnd = now.toUTC().addSecs(secondsAhead);
        QCOMPARE(control::remainingLabel(d, now), text);
    }

    void times_data()
    {
        QTest::addColumn<QDateTime>("t");
        QTest::addColumn<QString>("text");
        QTest::newRow("afternoon") << local(13, 5) << "1:05 PM";
        // Hour 0 is written as 12 AM and hour 12 as 12 PM; other hours have no leading zero.
        QTest::newRow("half past midnight") << local(0, 30) << "12:30 AM";
        QTest::newRow("noon") << local(12, 0) << "12:00 PM";
        QTest::newRow("morning") << local(9, 7) << "9:07 AM";
        QTest::newRow("late") << local(23, 59) << "11:59 PM";
        QTest::newRow("given in UTC, shown local")
            << QDateTime(QDate(2025, 6, 21), QTime(11, 5), Qt::UTC) << "1:05 PM";
    }
    void times()
    {
        QFETCH(QDateTime, t);
        QFETCH(QString, text);
        QCOMPARE(control::fmtTime(t), text);
    }

    void surplus_data()
    {
        QTest::addColumn<std::optional<double>>("watts");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << std::optional<double>() << "+— W Surplus";
        // 1234.5 is exact in binary, so this row tells rounding halves up (1235) from rounding
        // halves to even (1234).
        QTest::newRow("half up") << std::optional<double>(1234.5) << "+1235 W Surplus";
        QTest::newRow("negative") << std::optional<double>(-20) << "-20 W Surplus";
        QTest::newRow("zero") << std::optional<double>(0) << "+0 W Surplus";
        // The sign is taken after rounding: -0.4 becomes 0 and shows "+0", not "-0".
        QTest::newRow("small negative rounds to zero") << std::optional<double>(-0.4) << "+0 W Surplus";
    }
    void surplus()
    {
        QFETCH(std::optional<double>, watts);
        QFETCH(QString, text);
        QCOMPARE(control::fmtSurplus(watts), text);
    }

    void confirmLabels()
    {
        QCOMPARE(control::confirmLabel(Plan::Sell), QString("Confirm Sell Power"));
        QCOMPARE(control::confirmLabel(Plan::Store), QString("Confirm Store Power"));
        QCOMPARE(control::confirmLabel(Plan::Shift), QString("Confirm Shift Load"));
        QCOMPARE(control::confirmLabel(Plan::Hold), QString("Confirm Hold Mode"));
        QCOMPARE(control::planAt(3), Plan::Hold);
        // An index beyond the four plans falls back to Sell.
        QCOMPARE(control::planAt(7), Plan::Sell);
    }
};

// The tested functions only build strings, so an application object without a GUI is enough. The
// .moc include below is needed because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestControlTexts)
#include "tst_control_texts.moc"
