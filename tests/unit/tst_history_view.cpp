/*
 * Checks the history page from dates to drawn pixels. Most tests fill a HistoryInputs by hand, run
 * it through buildView() and compare the texts of the view that comes back; the helpers for
 * periods, steps, durations and CSV are also called directly. One test takes the longer way:
 * samples go into a database in a temporary directory, come back as totals and as a range, and
 * both must tell the same energy. The expected hours, UTC offsets and day limits hold only in the
 * zone that initTestCase() sets first.
 */
#include <QtTest>

#include "core/storage/history_db.h"
#include "features/history/history_view.h"

#include <ctime>

using namespace history;

namespace {

// In milliseconds, the unit of the day bounds and sample stamps. duration() and recordedSecs count
// seconds instead, so the tests write hours * 3600 for those.
constexpr qint64 kHour = 3600 * 1000;

// Gives each listed series the same recorded time. A series left out has no entry at all, which is
// not the same as an entry of 0: the page shows "—" for the first and "0.0 kWh" for the second.
HistoryTotals day(std::initializer_list<std::pair<const char *, double>> wattHours, qint64 recordedSecs)
{
    HistoryTotals t;
    for (const auto &[series, wh] : wattHours) {
        t.wattHours.insert(QLatin1String(series), wh);
        t.recordedSecs.insert(QLatin1String(series), recordedSecs);
    }
    return t;
}

} // namespace

// The history page's periods, figures and texts, in a zone with summer time.
class TestHistoryView : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before the first test's data. tzset() makes the C library read TZ again,
    // as it may already hold the machine's own zone.
    void initTestCase()
    {
        qputenv("TZ", "Europe/Berlin");
        tzset();
    }

    // Days are local days: the one the clocks go forward is 23 hours long,
    // the one they go back 25; weeks start on Monday; months are whole.
    void periods_data()
    {
        QTest::addColumn<int>("span");
        QTest::addColumn<QDate>("anchor");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<int>("days");
        QTest::addColumn<qint64>("hours");
        QTest::addColumn<QString>("label");
        // The span is cast to Span in periods(): 0 gives a day, 1 a week, 2 a month. Qt Test
        // insists on the column's exact type, so the hours need LL literals; a plain 24 would be
        // an int and stop the run.
        QTest::newRow("an ordinary day") << 0 << QDate(2026, 6, 10) << QDate(2026, 6, 10) << 1 << 24LL
                                         << "Wednesday 10 June 2026";
        QTest::newRow("clocks forward") << 0 << QDate(2026, 3, 29) << QDate(2026, 3, 29) << 1 << 23LL
                                        << "Sunday 29 March 2026";
        QTest::newRow("clocks back") << 0 << QDate(2026, 10, 25) << QDate(2026, 10, 25) << 1 << 25LL
                                     << "Sunday 25 October 2026";
        // The anchor is the last day of its week, so the period must reach back six days to Monday
        // the 23rd. That Sunday is also the short one: 7 * 24 - 1 = 167 hours.
        QTest::newRow("week from a Sunday") << 1 << QDate(2026, 3, 29) << QDate(2026, 3, 23) << 7 << 167LL
                                            << "23 Mar – 29 Mar 2026";
        // 2028 is a leap year, so the month has 29 days, and an anchor in the middle of it moves
        // back to the 1st.
        QTest::newRow("February") << 2 << QDate(2028, 2, 17) << QDate(2028, 2, 1) << 29 << 29 * 24LL
                                  << "February 2028";
        QTest::newRow("October") << 2 << QDate(2026, 10, 31) << QDate(2026, 10, 1) << 31 << 31 * 24 + 1LL
                                 << "October 2026";
    }
    void periods()
    {
        QFETCH(int, span);
        QFETCH(QDate, anchor);
        QFETCH(QDate, first);
        QFETCH(int, days);
        QFETCH(qint64, hours);
        QFETCH(QString, label);
        const Period period = periodOf(Span(span), anchor);
        QCOMPARE(period.first, first);
        QCOMPARE(period.days, days);
        const QList<qint64> bounds = dayBounds(period);
        // Each day's start plus the end of the last day, so n days need n + 1 bounds.
        QCOMPARE(bounds.size(), days + 1);
        QCOMPARE((bounds.last() - bounds.first()) / kHour, hours);

        HistoryInputs in;
        in.span = Span(span);
        in.anchor = anchor;
        in.today = QDate(2030, 1, 1);
        in.signedInWithHub = true;
        // One empty total per day means loaded with nothing recorded. Leaving days unset would
        // mean still loading, as states() shows.
        in.days = QList<HistoryTotals>(days);
        const HistoryPage page = buildView(in);
        QCOMPARE(page.view.periodLabel, label);
        // The expected length follows the clock changes too: the week of 167 hours reads "6 d 23
        // h".
        QCOMPARE(page.view.recordedText, "recorded 0 min of " + duration(hours * 3600));
        // A single day is drawn as a curve and has no bars; longer spans get one bar per day,
        // including days without data.
        QCOMPARE(page.bars.size(), span == 0 ? 0 : days);
    }

    void stepping()
    {
        QCOMPARE(stepped(Span::Day, QDate(2026, 3, 1), -1), QDate(2026, 2, 28));
        QCOMPARE(stepped(Span::Week, QDate(2026, 12, 31), 1), QDate(2027, 1, 7));
        // February has no 31st, so the day is cut to the month's last one. Stepping forward again
        // from there would start from the 28th.
        QCOMPARE(stepped(Span::Month, QDate(2026, 3, 31), -1), QDate(2026, 2, 28));
    }

    void durations_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing") << 0LL << "0 min";
        QTest::newRow("minutes") << 45 * 60LL << "45 min";
        QTest::newRow("hours and minutes") << (14 * 60 + 20) * 60LL << "14 h 20 min";
        // Exactly one day stays in hours, which is what the "of 24 h" in the page's recorded text
        // relies on.
        QTest::newRow("whole day") << 24 * 3600LL << "24 h";
        QTest::newRow("days") << (3 * 24 + 4) * 3600LL << "3 d 4 h";
        // 744 hours. A part that is zero is dropped, unlike the zero minutes of an empty duration.
        QTest::newRow("whole days") << 31 * 24 * 3600LL << "31 d";
    }
    void durations()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(duration(seconds), text);
    }

    // Self-consumption and self-sufficiency by their formulas, "—" where a
    // series they need is missing; totals add up over the days.
    void figures_data()
    {
        QTest::addColumn<QList<HistoryTotals>>("days");
        QTest::addColumn<QString>("exported");
        QTest::addColumn<QString>("selfConsumed");
        QTest::addColumn<QString>("selfConsumption");
        QTest::addColumn<QString>("selfSufficiency");
        QTest::addColumn<QString>("recorded");
        // Self-consumed is 5000 - 2000 = 3000 Wh, which is 60 % of the 5000 Wh of solar.
        // Self-sufficiency is (4000 - 1000) / 4000 = 75 %.
        QTest::newRow("every series")
            << QList<HistoryTotals>{day({{"export_w", 2000}, {"pv_w", 5000}, {"power_w", 4000}, {"import_w", 1000}},
                                        10 * 3600)}
            << "2.0 kWh" << "3.0 kWh" << "60 %" << "75 %" << "recorded 10 h of 24 h";
        // Without import_w only self-sufficiency is lost; the other figures need just export_w and
        // pv_w.
        QTest::newRow("no import series")
            << QList<HistoryTotals>{day({{"export_w", 2000}, {"pv_w", 5000}, {"power_w", 4000}}, 3600)}
            << "2.0 kWh" << "3.0 kWh" << "60 %" << "—" << "recorded 1 h of 24 h";
        // Export is recorded as zero and shows as a number, while the missing pv_w takes all three
        // self figures with it.
        QTest::newRow("no solar") << QList<HistoryTotals>{day({{"export_w", 0}, {"power_w", 4000}}, 60)} << "0.0 kWh"
                                  << "—" << "—" << "—" << "recorded 1 min of 24 h";
        QTest::newRow("nothing recorded") << QList<HistoryTotals>{HistoryTotals{}} << "—" << "—" << "—" << "—"
                                          << "recorded 0 min of 24 h";
    }
    void figures()
    {
        QFETCH(QList<HistoryTotals>, days);
        QFETCH(QString, exported);
        QFETCH(QString, selfConsumed);
        QFETCH(QString, selfConsumption);
        QFETCH(QString, selfSufficiency);
        QFETCH(QString, recorded);
        // The span stays at its default, a single day, as the "of 24 h" in the rows shows.
        HistoryInputs in;
        in.anchor = QDate(2026, 6, 10);
        in.today = in.anchor;
        in.signedInWithHub = true;
        in.days = days;
        const HistoryView v = buildView(in).view;
        QCOMPARE(v.exportedText, exported);
        QCOMPARE(v.selfConsumedText, selfConsumed);
        QCOMPARE(v.selfConsumptionText, selfConsumption);
        QCOMPARE(v.selfSufficiencyText, selfSufficiency);
        QCOMPARE(v.recordedText, recorded);
        QCOMPARE(v.hasData, recorded != "recorded 0 min of 24 h");
        // The anchor is today, and there is no stepping into the future.
        QVERIFY(!v.canGoNext);
    }

    // What the page says instead of figures.
    void states()
    {
        // The same inputs are filled in step by step, so each check differs from the one before by
        // what was just set.
        HistoryInputs in;
        in.anchor = QDate(2026, 6, 10);
        in.today = QDate(2026, 6, 12);
        QCOMPARE(buildView(in).view.stateText, QString("Choose a hub to see its history."));
        in.signedInWithHub = true;
        in.hubId = "KV-HUB-0001";
        QCOMPARE(buildView(in).view.stateText, QString("Loading…"));
        QCOMPARE(buildView(in).view.deviceText, QString("Device: KV-HUB-0001"));
        in.days = QList<HistoryTotals>(1);
        QCOMPARE(buildView(in).view.stateText,
                 QString("Nothing was recorded in this day. The console records while it runs."));
        QVERIFY(buildView(in).view.canGoNext);
        // The days are still loaded and empty, yet the reason for the store being off takes the
        // place of the "Nothing was recorded" text.
        in.storeOff = true;
        in.offReason = "The local history file cannot be written.";
        QCOMPARE(buildView(in).view.stateText, in.offReason);
        QVERIFY(!buildView(in).view.canExport);
    }

    // The day's curve encloses the energy the file recorded for the day, and
    // a gap is drawn as a gap: two lines, nothing between them.
    void dayAreaIsTheRecordedEnergy()
    {
        const QDate date(2026, 6, 10);
        const qint64 start = QDateTime(date, QTime(0, 0), Qt::LocalTime).toMSecsSinceEpoch();
        QTemporaryDir dir;
        HistoryDb db(dir.filePath("h.sqlite"));
        QVERIFY(db.open(start).state == HistoryDb::Opened::Ready);
        QList<HistoryPoint> points;
        for (int i = 0; i < 360; ++i) // 07:00–08:00, rising
            points.append({start + 7 * kHour + i * 10000, double(i * 5)});
        // Joining the two stretches would add about 5.4 kWh, from a mean of 1347.5 W over four
        // hours, so a bridged gap could not pass as rounding.
        for (int i = 0; i < 180; ++i) // 12:00–12:30, after a gap
            points.append({start + 12 * kHour + i * 10000, 900.0});
        const HistoryKey key{"a", "h"};
        QVERIFY(db.record(key, {{"export_w", points}}, start + 13 * kHour));

        HistoryInputs in;
        in.anchor = date;
        in.today = date;
        in.signedInWithHub = true;
        in.days = db.totals(key, dayBounds(periodOf(Span::Day, date)));
        in.range = db.range(key, start, start + 24 * kHour, start + 13 * kHour);
        // The y arithmetic below counts on this height of 100. At 2400 pixels a day, several
        // ten-second samples share one pixel.
        in.plotSize = QSizeF(2400, 100);
        const HistoryView v = buildView(in).view;
        const QVariantList lines = v.series.first().toMap().value("lines").toList();
        QCOMPARE(lines.size(), 2);

        // The area under the drawn lines, back in Wh: x is the day's seconds
        // over the width, y the power over the axis' top.
        const double wattsPerPixel = v.powerAxisText.chopped(2).toDouble() / 100;
        const double secondsPerPixel = 24 * 3600.0 / 2400;
        double drawnWh = 0;
        for (const QVariant &line : lines) {
            const QVariantList pts = line.toList();
            for (qsizetype i = 1; i < pts.size(); ++i) {
                const QPointF a = pts.at(i - 1).toPointF();
                const QPointF b = pts.at(i).toPointF();
                drawnWh
                    += ((100 - a.y()) + (100 - b.y())) / 2 * wattsPerPixel * (b.x() - a.x()) * secondsPerPixel / 3600;
            }
        }
        const double recordedWh = in.days->first().wattHours.value("export_w");
        QVERIFY(recordedWh > 0);
        // Half a percent is about 6.7 Wh of the 1342.5 Wh here, room for what drawing to pixels
        // loses.
        QVERIFY2(std::abs(drawnWh - recordedWh) < recordedWh * 0.005,
                 qPrintable(QString("%1 drawn, %2 recorded").arg(drawnWh).arg(recordedWh)));
        QCOMPARE(v.exportedText, QString("1.3 kWh")); // 895 Wh of the ramp and 447.5 Wh after it
    }

    void csv()
    {
        const QDate date(2026, 6, 10);
        const qint64 ten = QDateTime(date, QTime(10, 0), Qt::LocalTime).toMSecsSinceEpoch();
        HistoryRange range;
        range.series.insert("export_w", {{ten, 500}, {ten + 10000, 700.5}});
        range.series.insert("battery_soc", {{ten + 10000, 64}});
        // Lies outside the period, so it must add no row.
        range.series.insert("pv_w", {{ten + 24 * kHour, 1}}); // the next day
        // The columns are fixed, even for series without a value in the period. Rows are the
        // stamps of all series merged, with an empty cell where a series has no sample at that
        // time.
        QCOMPARE(periodCsv(range, periodOf(Span::Day, date)),
                 QString("time,export_w,pv_w,power_w,battery_soc\n"
                         "2026-06-10T10:00:00+02:00,500,,,\n"
                         "2026-06-10T10:00:10+02:00,700.5,,,64\n"));
        // The note goes above the header line, so a reader of the file must expect a "#" line
        // first.
        range.aggregated = true;
        QVERIFY(periodCsv(range, periodOf(Span::Day, date)).startsWith("# samples older than 35 days"));
    }
};

QTEST_GUILESS_MAIN(TestHistoryView)
#include "tst_history_view.moc"
