// How every screen writes outside text, ages and figures.

#include "features/common/display_format.h"

#include <QtTest>

#include <optional>

// A zone away from UTC with a fixed offset in March, so a mix-up of local
// time and UTC shows up.
static const bool kZoneSet = [] {
    // Runs during static initialization, before main and before any slot builds a date, so local
    // time is already Berlin when it is first needed. On 10 March Berlin is still on winter time,
    // UTC+1, which puts each local reading one hour ahead of the UTC input.
    qputenv("TZ", "Europe/Berlin");
    return true;
}();

namespace {

// Builds inputs in UTC while the clock tests expect local text, so an expected time is an hour
// later than the one passed in here.
QDateTime utc(int y, int mo, int d, int h, int mi, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

} // namespace

using OptNum = std::optional<double>;

// Qt Test runs each slot once per row of the slot with the same name plus _data, and fetches the
// columns by name.
class TestDisplayFormat : public QObject
{
    Q_OBJECT
private slots:
    // Runs before all other slots and passes once the initializer that sets the zone has run.
    void initTestCase() { QVERIFY(kZoneSet); }

    // The three age texts for a time `msecs` before now (negative: in the future).
    void ages_data()
    {
        // Row values must have exactly the column's type, hence the LL suffix on plain numbers: an
        // int streamed into a qint64 column stops the test.
        QTest::addColumn<qint64>("msecs");
        QTest::addColumn<QString>("friendlyAge");
        QTest::addColumn<QString>("longWords"); // friendlyAge with kLongAgeWords
        QTest::addColumn<QString>("ago");
        QTest::addColumn<qint64>("minsAgo");
        // Under 15 seconds friendlyAge says "Just now", while ago has no such threshold and counts
        // from 0s.
        QTest::newRow("now") << 0LL << "Just now" << "Just now" << "0s ago" << 0LL;
        // Milliseconds are cut, not rounded: 14'999 ms is 14 whole seconds. Rounding would give 15
        // and push friendlyAge over its threshold.
        QTest::newRow("14.9 s cut to 14") << 14'999LL << "Just now" << "Just now" << "14s ago" << 0LL;
        QTest::newRow("15 s") << 15'000LL << "15s ago" << "15s ago" << "15s ago" << 0LL;
        QTest::newRow("42 s") << 42'000LL << "42s ago" << "42s ago" << "42s ago" << 0LL;
        QTest::newRow("59.9 s") << 59'999LL << "59s ago" << "59s ago" << "59s ago" << 0LL;
        // The long words start at one minute; below that both forms read the same. The word does
        // not change for a count of one.
        QTest::newRow("1 min") << 60'000LL << "1m ago" << "1 mins ago" << "1m ago" << 1LL;
        QTest::newRow("3 min 59 s") << 239'000LL << "3m ago" << "3 mins ago" << "3m ago" << 3LL;
        QTest::newRow("12 min") << 720'000LL << "12m ago" << "12 mins ago" << "12m ago" << 12LL;
        QTest::newRow("59 min 59 s") << 3'599'000LL << "59m ago" << "59 mins ago" << "59m ago" << 59LL;
        // The texts move on to hours here, but minsAgo keeps counting minutes: 7'500'000 ms reads
        // "2h ago" and is still 125 minutes.
        QTest::newRow("1 h") << 3'600'000LL << "1h ago" << "1 hours ago" << "1h ago" << 60LL;
        QTest::newRow("61 min") << 3'660'000LL << "1h ago" << "1 hours ago" << "1h ago" << 61LL;
        QTest::newRow("2 h 5 min") << 7'500'000LL << "2h ago" << "2 hours ago" << "2h ago" << 125LL;
        // A time ahead of now counts as age zero, however far ahead it is. Without that limit, a
        // minute ahead would give -1 from minsAgo and a negative text from ago.
        QTest::newRow("half a second ahead") << -500LL << "Just now" << "Just now" << "0s ago" << 0LL;
        QTest::newRow("a minute ahead") << -60'000LL << "Just now" << "Just now" << "0s ago" << 0LL;
        QTest::newRow("two hours ahead") << -7'200'000LL << "Just now" << "Just now" << "0s ago" << 0LL;
    }
    void ages()
    {
        QFETCH(qint64, msecs);
        QFETCH(QString, friendlyAge);
        QFETCH(QString, longWords);
        QFETCH(QString, ago);
        QFETCH(qint64, minsAgo);
        // A fixed now is passed to each call, so the results do not depend on when the test runs.
        const QDateTime now = utc(2026, 3, 10, 12, 0);
        // The same instant given in another zone must read the same.
        for (const QDateTime &time : {now.addMSecs(-msecs), now.addMSecs(-msecs).toLocalTime()}) {
            QCOMPARE(display::friendlyAge(time, now), friendlyAge);
            QCOMPARE(display::friendlyAge(time, now, display::kLongAgeWords), longWords);
            QCOMPARE(display::ago(time, now), ago);
            QCOMPARE(display::minsAgo(time, now), minsAgo);
        }
    }

    // Stretches of time in their largest whole unit; times of the day, with
    // the date once they are not of today (local time, Berlin here).
    void spans_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("span");
        // A negative stretch is shown as zero.
        QTest::newRow("negative") << -5LL << "0 s";
        QTest::newRow("seconds") << 59LL << "59 s";
        QTest::newRow("a minute") << 60LL << "1 min";
        QTest::newRow("minutes") << 3599LL << "59 min";
        // 7300 s is two hours and 100 s; the rest is dropped, as no smaller unit follows.
        QTest::newRow("hours") << 7300LL << "2 h";
        // 172799 s is over a day but still reads in hours, so days are not used from 24 hours on.
        // Three full days, 259200 s, do read in days.
        QTest::newRow("just under two days") << 48LL * 3600 - 1 << "47 h";
        QTest::newRow("days") << 3LL * 86400 << "3 d";
    }
    void spans()
    {
        QFETCH(qint64, seconds);
        // QTEST compares with the named column directly, so that column needs no QFETCH.
        QTEST(display::span(seconds), "span");
    }
    void clockTimes()
    {
        const QDateTime now = utc(2026, 3, 10, 12, 0);
        // Now is 13:00 in Berlin, so this time lies two minutes ahead. It still gets no date,
        // because only the local day counts, not whether the time has passed.
        QCOMPARE(display::clockTime(utc(2026, 3, 10, 13, 2), now), QString("14:02"));
        // 23:30 UTC on the 9th is 00:30 on the 10th in Berlin. Comparing UTC days would wrongly
        // add a date.
        QCOMPARE(display::clockTime(utc(2026, 3, 9, 23, 30), now), QString("00:30")); // the local day already
        // 22:00 UTC is 23:00 in Berlin, still the 9th, so the date is put in front.
        QCOMPARE(display::clockTime(utc(2026, 3, 9, 22, 0), now), QString("9 Mar 23:00"));
    }

    void fmtW_data()
    {
        QTest::addColumn<OptNum>("watts");
        QTest::addColumn<QString>("expected");
        // A missing figure keeps the plus sign and the unit around the dash.
        QTest::newRow("none") << OptNum() << "+— W";
        QTest::newRow("zero") << OptNum(0.0) << "+0 W";
        // The sign has to follow the rounded number: taken from -0.4 itself it would give "-0 W".
        QTest::newRow("small negative rounds to +0") << OptNum(-0.4) << "+0 W";
        QTest::newRow("negative") << OptNum(-20.4) << "-20 W";
        // Halves go away from zero on both sides. Rounding half to even would give -20 here and
        // +1234 for 1234.5.
        QTest::newRow("negative half away from zero") << OptNum(-20.5) << "-21 W";
        QTest::newRow("export -150") << OptNum(-150.0) << "-150 W";
        QTest::newRow("positive half away from zero") << OptNum(1234.5) << "+1235 W";
        QTest::newRow("positive") << OptNum(1800.0) << "+1800 W";
    }
    void fmtW()
    {
        QFETCH(OptNum, watts);
        QFETCH(QString, expected);
        QCOMPARE(display::fmtW(watts), expected);
    }

    void shortHex_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << "" << "";
        // Twelve characters is the longest text left whole. From 13 on, the first six and last
        // four stay, joined by three dots.
        QTest::newRow("12 characters whole") << "0x1234567890" << "0x1234567890";
        QTest::newRow("13 characters cut") << "0x1234567890a" << "0x1234...890a";
        QTest::newRow("address") << "0xAbCdEf0123456789aBcDeF0123456789abcdef01" << "0xAbCd...ef01";
    }
    void shortHex()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(display::shortHex(text), expected);
    }

    void shortAddr_data()
    {
        QTest::addColumn<std::optional<QString>>("text");
        QTest::addColumn<QString>("expected");
        // No value, an empty text and one of blanks only all give the same dash.
        QTest::newRow("none") << std::optional<QString>() << "—";
        QTest::newRow("empty") << std::optional<QString>("") << "—";
        QTest::newRow("spaces only") << std::optional<QString>("   ") << "—";
        QTest::newRow("short, trimmed") << std::optional<QString>("  0xabc \t") << "0xabc";
        QTest::newRow("12 characters whole") << std::optional<QString>("0x1234567890") << "0x1234567890";
        // Trimming comes before measuring: this text has 14 characters with its blanks and 12
        // without, so it stays whole.
        QTest::newRow("12 once trimmed") << std::optional<QString>(" 0x1234567890 ") << "0x1234567890";
        // The same six and four characters are kept as in shortHex, but a single ellipsis
        // character joins them.
        QTest::newRow("13 characters cut") << std::optional<QString>("0x1234567890a") << "0x1234…890a";
        QTest::newRow("address") << std::optional<QString>("0xAbCdEf0123456789aBcDeF0123456789abcdef01")
                                 << "0xAbCd…ef01";
    }
    void shortAddr()
    {
        QFETCH(std::optional<QString>, text);
        QFETCH(QString, expected);
        QCOMPARE(display::shortAddr(text), expected);
    }

    void fmtKwh_data()
    {
        QTest::addColumn<OptNum>("kwh");
        QTest::addColumn<QString>("expected");
        // Unlike fmtW, a missing figure has no plus sign.
        QTest::newRow("none") << OptNum() << "— kWh";
        QTest::newRow("one decimal") << OptNum(0.3333) << "0.3 kWh";
        // The one decimal is rounded; cutting 2.46 would give 2.4. A whole number keeps its ".0".
        QTest::newRow("rounded") << OptNum(2.46) << "2.5 kWh";
        QTest::newRow("whole") << OptNum(3.0) << "3.0 kWh";
    }
    void fmtKwh()
    {
        QFETCH(OptNum, kwh);
        QFETCH(QString, expected);
        QCOMPARE(display::fmtKwh(kwh), expected);
    }

    void consentWord_data()
    {
        // The third state matters: an unknown consent must not read as "Denied".
        QTest::addColumn<std::optional<bool>>("allowed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("granted") << std::optional<bool>(true) << "Granted";
        QTest::newRow("denied") << std::optional<bool>(false) << "Denied";
        QTest::newRow("unknown") << std::optional<bool>() << "—";
    }
    void consentWord()
    {
        QFETCH(std::optional<bool>, allowed);
        QFETCH(QString, expected);
        QCOMPARE(display::consentWord(allowed), expected);
    }

    void hour12_data()
    {
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("expected");
        // Hours 0 and 12 both read 12, where a plain remainder by 12 would give 0. For the others
        // the remainder holds: 23 gives 11.
        QTest::newRow("midnight") << 0 << 12;
        QTest::newRow("morning") << 9 << 9;
        QTest::newRow("before noon") << 11 << 11;
        QTest::newRow("noon") << 12 << 12;
        QTest::newRow("afternoon") << 13 << 1;
        QTest::newRow("last hour") << 23 << 11;
    }
    void hour12()
    {
        QFETCH(int, hour);
        QFETCH(int, expected);
        QCOMPARE(display::hour12(hour), expected);
    }

    // Outside text is cut so a broken or hostile peer cannot flood a page.
    void shownText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("maxChars");
        QTest::addColumn<QString>("expected");
        QTest::newRow("short whole") << "hub-1" << 200 << "hub-1";
        QTest::newRow("exactly the cap") << QString(200, 'a') << 200 << QString(200, 'a');
        // The ellipsis counts towards the cap: 199 characters plus one make 200.
        QTest::newRow("one over: ellipsis last") << QString(201, 'a') << 200 << QString(199, 'a') + QChar(0x2026);
        QTest::newRow("a small cap") << "abcdef" << 4 << QString("abc") + QChar(0x2026);
        // The cut would fall between the halves of a surrogate pair: the pair goes whole.
        QTest::newRow("no half character") << QString("ab") + QString::fromUtf8("\xF0\x9F\x94\x91") + "cd" << 4
                                           << QString("ab") + QChar(0x2026);
    }
    void shownText()
    {
        QFETCH(QString, text);
        QFETCH(int, maxChars);
        QFETCH(QString, expected);
        QCOMPARE(display::shownText(text, maxChars), expected);
        // The cap is an upper limit, not a target length, as the surrogate row shows.
        QVERIFY(display::shownText(text, maxChars).size() <= maxChars);
    }
};

QTEST_GUILESS_MAIN(TestDisplayFormat)
#include "tst_display_format.moc"
