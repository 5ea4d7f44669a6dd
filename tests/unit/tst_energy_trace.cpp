/*
 * Feeds small JSON power traces along the path a chart takes: trace_samples reads a series,
 * energy_chart::traceLines splits it into lines, and those lines go on to scaling, plotting, area
 * and nearest-sample lookup. A fixed noon stands in for the current time, so which samples belong
 * to today never depends on the clock. The line cases are used twice, once for the shape of the
 * lines and once to hold the drawn area equal to the daily figure from home::estimateKwhToday.
 * Merging and thinning are given points directly, and the CSV export starts from the raw traces
 * again.
 */
#include <QJsonArray>
#include <QtTest>

#include "features/common/energy_trace.h"
#include "features/home/home_logic.h"
#include "models/trace_samples.h"

namespace {

// Local, because the trace times carry no offset and are read as local time. The day's limits then
// fit the samples in whatever zone the machine runs.
const QDateTime kNow(QDate(2026, 12, 15), QTime(12, 0), Qt::LocalTime);

// A trace object for one series from (local time, value) pairs; a value of
// QJsonValue() or a non-number stays as given.
QJsonObject trace(const QList<QPair<QString, QJsonValue>> &pairs, const QString &series = "export_w")
{
    // The times and values are parallel arrays matched by index. Both get an entry for each pair,
    // a bad one too, so they stay equally long and later pairs keep their partner.
    QJsonArray ts;
    QJsonArray values;
    for (const auto &[time, value] : pairs) {
        ts.append(time);
        values.append(value);
    }
    return QJsonObject{{series, QJsonObject{{"ts", ts}, {"values", values}}}};
}

// The chart's lines of a summary's export trace, read as the console reads it.
QList<energy_chart::TraceLine> exportLines(const QJsonObject &traces)
{
    // A missing series gives no lines, so callers may pass an empty object.
    return energy_chart::traceLines(trace_samples::read(traces, "export_w"), kNow);
}

// Lines as "HH:mm=value HH:mm=value | …" for compact expectations.
QString describe(const QList<energy_chart::TraceLine> &lines)
{
    // Seconds are left out, so 11:59:59 reads "11:59". No lines give an empty text.
    QStringList out;
    for (const energy_chart::TraceLine &line : lines) {
        QStringList points;
        for (const energy_chart::TracePoint &p : line)
            points << p.time.toLocalTime().toString("HH:mm") + "=" + QString::number(p.value);
        out << points.join(' ');
    }
    return out.join(" | ");
}

} // namespace

class TestEnergyTrace : public QObject
{
    Q_OBJECT

private slots:
    void lines_data()
    {
        QTest::addColumn<QJsonObject>("traces");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no trace") << QJsonObject{} << "";
        // One sample makes no stretch to draw, so a line needs at least two points.
        QTest::newRow("single pair") << trace({{"2026-12-15T10:00:00", 500}}) << "";
        QTest::newRow("two today") << trace({{"2026-12-15T10:00:00", 500}, {"2026-12-15T10:10:00", 700}})
                                   << "10:00=500 10:10=700";
        // The sample before midnight stays because the stretch from it reaches into today; without
        // it the curve would start only at 00:10.
        QTest::newRow("across midnight keeps the earlier sample")
            << trace({{"2026-12-14T23:50:00", 1000}, {"2026-12-15T00:10:00", 1000}}) << "23:50=1000 00:10=1000";
        // Here no stretch reaches today, so nothing is left.
        QTest::newRow("yesterday only") << trace({{"2026-12-14T20:00:00", 1}, {"2026-12-14T21:00:00", 1}}) << "";
        // An unreadable time and a value that is text, even "300", each drop their pair. The good
        // neighbours are still joined, so a bad pair does not break the line.
        QTest::newRow("bad pairs skipped")
            << trace({{"2026-12-15T09:00:00", 100}, {"nonsense", 5}, {"2026-12-15T09:10:00", "300"},
                      {"2026-12-15T09:20:00", 200}})
            << "09:00=100 09:20=200";
        // Time must strictly increase within a line. The second 09:10 therefore opens a new line,
        // and both values are kept.
        QTest::newRow("repeated time breaks")
            << trace({{"2026-12-15T09:00:00", 1}, {"2026-12-15T09:10:00", 2}, {"2026-12-15T09:10:00", 3},
                      {"2026-12-15T09:20:00", 4}})
            << "09:00=1 09:10=2 | 09:10=3 09:20=4";
        // Samples are not sorted: the step back from 09:30 to 09:10 ends one line and starts the
        // next.
        QTest::newRow("earlier time breaks")
            << trace({{"2026-12-15T09:00:00", 1}, {"2026-12-15T09:30:00", 2}, {"2026-12-15T09:10:00", 3},
                      {"2026-12-15T09:20:00", 4}})
            << "09:00=1 09:30=2 | 09:10=3 09:20=4";
        // The gap from 00:00 to 06:00 is exactly six hours and breaks, which leaves 00:00 alone,
        // so it is dropped. From 06:00 to 11:59:59 is one second less and joins.
        QTest::newRow("six hours break, just under joins")
            << trace({{"2026-12-15T00:00:00", 1}, {"2026-12-15T06:00:00", 2}, {"2026-12-15T11:59:59", 3}})
            << "06:00=2 11:59=3";
        QTest::newRow("negative values stay on the line")
            << trace({{"2026-12-15T09:00:00", -50}, {"2026-12-15T09:10:00", 100}}) << "09:00=-50 09:10=100";
    }
    void lines()
    {
        QFETCH(QJsonObject, traces);
        QFETCH(QString, expected);
        QCOMPARE(describe(exportLines(traces)), expected);
    }

    // The area under the drawn export curve is the "kWh Today" figure.
    void areaIsTheKwhFigure_data() { lines_data(); }
    // Uses the rows of lines_data, whose "expected" column is not fetched here. A new line case is
    // thus checked against the daily figure as well.
    void areaIsTheKwhFigure()
    {
        QFETCH(QJsonObject, traces);
        // Watt-hours to kilowatt-hours. For the row "two today", 500 rising to 700 W over ten
        // minutes averages 600 W for a sixth of an hour: 100 Wh, or 0.1 kWh.
        const double kwh = energy_chart::areaWattHours(exportLines(traces)) / 1000;
        const std::optional<double> figure = home::estimateKwhToday(trace_samples::read(traces, "export_w"), kNow);
        // The two sums may differ in their last bits, so they are compared with a relative
        // tolerance. Where there is no figure, the area must be exactly zero.
        if (figure)
            QVERIFY2(qFuzzyCompare(kwh, *figure), qPrintable(QString("%1 vs %2").arg(kwh).arg(*figure)));
        else
            QCOMPARE(kwh, 0.0);
    }

    void nothingToDraw_data()
    {
        QTest::addColumn<QJsonObject>("traces");
        QTest::addColumn<bool>("drawn");
        QTest::newRow("none") << QJsonObject{} << false;
        QTest::newRow("single pair") << trace({{"2026-12-15T10:00:00", 500}}) << false;
        // These samples do form a line, but one that is zero throughout counts as nothing to draw.
        QTest::newRow("all zero") << trace({{"2026-12-15T10:00:00", 0}, {"2026-12-15T10:10:00", 0}}) << false;
        QTest::newRow("a value") << trace({{"2026-12-15T10:00:00", 0}, {"2026-12-15T10:10:00", 3}}) << true;
    }
    void nothingToDraw()
    {
        QFETCH(QJsonObject, traces);
        QFETCH(bool, drawn);
        QCOMPARE(energy_chart::hasTrace(exportLines(traces)), drawn);
    }

    void plotsOnTheDay()
    {
        // Each gap is under six hours, so the six samples stay one line, including the one an hour
        // after now.
        const auto lines = exportLines(
            trace({{"2026-12-14T23:00:00", 200}, {"2026-12-15T00:00:00", 1000}, {"2026-12-15T05:00:00", 1000},
                   {"2026-12-15T10:00:00", 1000}, {"2026-12-15T12:00:00", 2000}, {"2026-12-15T13:00:00", -100}}));
        QCOMPARE(energy_chart::niceMax(lines), 2000.0);
        // At 240 wide an hour takes 10 units, and at 100 high with a top of 2000 W, y is 100 minus
        // value / 20. So 200 W an hour before midnight lands at (-10, 90).
        const QList<QPolygonF> plotted = energy_chart::plot(lines, QSizeF(240, 100), kNow, 2000);
        QCOMPARE(plotted.size(), 1);
        const QPolygonF &p = plotted.first();
        QCOMPARE(p.size(), 6);
        QCOMPARE(p.at(0), QPointF(-10, 90));  // an hour before midnight, left of the axis
        QCOMPARE(p.at(1), QPointF(0, 50));    // midnight
        QCOMPARE(p.at(4), QPointF(120, 0));   // noon, the top
        QCOMPARE(p.at(5), QPointF(130, 100)); // below zero sits on the baseline
        // The way back from x to time: 120 of 240 is half the day, so noon.
        QCOMPARE(energy_chart::timeAtX(120, 240, kNow), QDateTime(QDate(2026, 12, 15), QTime(12, 0), Qt::LocalTime));
        const QPolygonF filled = energy_chart::area(plotted, 100).first();
        // The filled shape ends on the baseline straight below the first point of the curve, which
        // closes it.
        QCOMPARE(filled.last(), QPointF(-10, 100));
    }

    void niceMax_data()
    {
        QTest::addColumn<double>("top");
        QTest::addColumn<double>("expected");
        // An empty scale still gets a top of 1, so plotting never divides by zero.
        QTest::newRow("nothing") << 0.0 << 1.0;
        // The results fit steps of 1, 2 and 5 times a power of ten, taking the first that is not
        // below the highest value: 3400 goes to 5000, 7000 to 10000, and 500 stays.
        QTest::newRow("1.5") << 1.5 << 2.0;
        QTest::newRow("3400") << 3400.0 << 5000.0;
        QTest::newRow("exact") << 500.0 << 500.0;
        QTest::newRow("7000") << 7000.0 << 10000.0;
    }
    void niceMax()
    {
        QFETCH(double, top);
        QFETCH(double, expected);
        // The second sample is there because a single one would make no line and so have no
        // highest value.
        const auto lines = exportLines(trace({{"2026-12-15T10:00:00", top}, {"2026-12-15T10:10:00", 0}}));
        QCOMPARE(energy_chart::niceMax(lines), expected);
    }

    void nearestSample()
    {
        const auto lines = exportLines(trace({{"2026-12-15T10:00:00", 1}, {"2026-12-15T10:10:00", 2}}));
        const QDateTime at(QDate(2026, 12, 15), QTime(10, 7), Qt::LocalTime);
        // 10:07 is seven minutes from the first sample and three from the second, so the second
        // wins. The last argument is the greatest distance in seconds.
        QCOMPARE(energy_chart::nearestSample(lines, at, 600)->value, 2.0);
        // At 11:07 the nearest sample is 57 minutes away, beyond the 600 seconds, so there is
        // none.
        QVERIFY(!energy_chart::nearestSample(lines, at.addSecs(3600), 600));
    }

    // Summaries overlap: each sample is kept once and the day stays in
    // time order, whether the new samples come after, inside or across.
    void mergeSamples_data()
    {
        QTest::addColumn<QList<int>>("held");  // minutes after 10:00
        QTest::addColumn<QList<int>>("added");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("after") << QList<int>{0, 1, 2} << QList<int>{3, 4} << QList<int>{0, 1, 2, 3, 4};
        QTest::newRow("overlapping window") << QList<int>{0, 1, 2} << QList<int>{1, 2, 3} << QList<int>{0, 1, 2, 3};
        QTest::newRow("same window again") << QList<int>{0, 1} << QList<int>{0, 1} << QList<int>{0, 1};
        QTest::newRow("filling a hole") << QList<int>{0, 5} << QList<int>{2, 3} << QList<int>{0, 2, 3, 5};
        // The added samples may themselves be unsorted and repeated: 4, 1, 4, 2 becomes 1, 2, 4.
        QTest::newRow("out of order") << QList<int>{} << QList<int>{4, 1, 4, 2} << QList<int>{1, 2, 4};
    }
    void mergeSamples()
    {
        QFETCH(QList<int>, held);
        QFETCH(QList<int>, added);
        QFETCH(QList<int>, expected);
        const QDateTime ten(QDate(2026, 12, 15), QTime(10, 0), Qt::LocalTime);
        // The value marks where a point came from: 1 for held, 2 for added.
        const auto at = [&ten](const QList<int> &minutes, double value) {
            QList<energy_chart::TracePoint> out;
            for (const int m : minutes)
                out.append({ten.addSecs(60 * m), value});
            return out;
        };
        QList<energy_chart::TracePoint> day = at(held, 1);
        // Changes the day in place. In the row "same window again" both sides bring minute 0, so
        // the value check below tells which one was kept.
        energy_chart::mergeSamples(day, at(added, 2));
        QList<int> minutes;
        for (const energy_chart::TracePoint &p : day)
            minutes.append(int(ten.secsTo(p.time) / 60));
        QCOMPARE(minutes, expected);
        // A sample already held keeps its value.
        if (!held.isEmpty())
            QCOMPARE(day.first().value, 1.0);
    }

    // A day of 10-second samples drawn 240 pixels wide keeps at most four
    // points per column, and the highest and lowest of each.
    void thinning()
    {
        // 8640 samples on 240 columns are 36 to a column, and the wave repeats about every 44, so
        // many columns hold a peak or a trough that careless thinning would lose.
        QPolygonF dense;
        for (int i = 0; i < 8640; ++i)
            dense.append(QPointF(i * 240.0 / 8640, 50 + 40 * std::sin(i / 7.0)));
        const QPolygonF thin = energy_chart::thinned({dense}).first();
        QVERIFY(thin.size() <= 4 * 240);
        QCOMPARE(thin.first(), dense.first());
        QCOMPARE(thin.last(), dense.last());
        // Thinning must pick from the given points, not average them, or the day's extremes would
        // shrink.
        const auto [lowIn, highIn] = std::minmax_element(dense.cbegin(), dense.cend(),
                                                         [](QPointF a, QPointF b) { return a.y() < b.y(); });
        const auto [lowOut, highOut] = std::minmax_element(thin.cbegin(), thin.cend(),
                                                           [](QPointF a, QPointF b) { return a.y() < b.y(); });
        QCOMPARE(lowOut->y(), lowIn->y());
        QCOMPARE(highOut->y(), highIn->y());
        for (qsizetype i = 1; i < thin.size(); ++i)
            QVERIFY(thin.at(i).x() >= thin.at(i - 1).x());
    }

    void csv()
    {
        // The sample from 23:50 the day before must not appear, as the export covers only the day
        // of now.
        QJsonObject traces = trace({{"2026-12-14T23:50:00", 9}, {"2026-12-15T10:00:00", 500},
                                    {"2026-12-15T10:10:00", 700.5}});
        // The helper wraps its result under the series name, so the inner object is taken out
        // before it goes in beside export_w.
        traces.insert("battery_soc", trace({{"2026-12-15T10:10:00", 64}, {"bad", 1}}, "battery_soc")["battery_soc"]);
        const QDateTime ten(QDate(2026, 12, 15), QTime(10, 0), Qt::LocalTime);
        // Date and time take 19 characters in ISO form, so the rest is the offset, such as
        // "+01:00". Working it out here lets the test pass in any zone.
        const QString offset = ten.toOffsetFromUtc(ten.offsetFromUtc()).toString(Qt::ISODate).mid(19);
        // The header names all four series even if absent, and a missing value leaves its cell
        // empty. Samples of the same time share a row, as 700.5 and 64 do at 10:10.
        QCOMPARE(energy_chart::tracesCsv(trace_samples::readKept(traces), kNow),
                 "time,export_w,pv_w,power_w,battery_soc\n"
                 "2026-12-15T10:00:00" + offset + ",500,,,\n"
                 "2026-12-15T10:10:00" + offset + ",700.5,,,64\n");
    }
};

QTEST_MAIN(TestEnergyTrace)
#include "tst_energy_trace.moc"
