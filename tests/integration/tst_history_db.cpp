#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include "core/storage/history_db.h"

namespace {

constexpr qint64 kSecond = 1000;
constexpr qint64 kMinute = 60 * kSecond;
constexpr qint64 kDay = 24 * 60 * kMinute;
// A Monday at 00:00 UTC; every test's clock starts here.
constexpr qint64 kT0 = 1781481600000;

const HistoryKey kAlice{QStringLiteral("alice"), QStringLiteral("KV-HUB-0001")};

// Samples of one series every `stepMs` from `fromMs`, `count` of them, all `value`.
QList<HistoryPoint> steady(qint64 fromMs, qint64 stepMs, int count, double value)
{
    QList<HistoryPoint> out;
    for (int i = 0; i < count; ++i)
        out.append({fromMs + i * stepMs, value});
    return out;
}

// Writes a file another program made: a valid SQLite file of its own.
void writeForeign(const QString &path, int userVersion, qint64 applicationId)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("foreign"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE notes(id INTEGER, text TEXT)")));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO notes VALUES(1, 'kept')")));
        QVERIFY(q.exec(QStringLiteral("PRAGMA user_version=%1").arg(userVersion)));
        QVERIFY(q.exec(QStringLiteral("PRAGMA application_id=%1").arg(applicationId)));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("foreign"));
}

} // namespace

// The history file against a real SQLite file in a temporary folder.
class TestHistoryDb : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString path() const { return m_dir.filePath(QStringLiteral("history.sqlite")); }

    double wattHours(HistoryDb &db, const HistoryKey &key, const QString &series, qint64 from, qint64 to)
    {
        const auto totals = db.totals(key, {from, to});
        return totals ? totals->first().wattHours.value(series) : -1;
    }

private slots:
    void init()
    {
        QFile::remove(path());
        for (const QString &name : QDir(m_dir.path()).entryList(QDir::Files))
            QFile::remove(m_dir.filePath(name));
    }

    // The same samples in the next summary's overlapping window are stored
    // once; the energy is the area under the joined samples.
    void overlappingSummariesStoreEachSampleOnce()
    {
        HistoryDb db(path());
        QCOMPARE(db.open(kT0).state, HistoryDb::Opened::Ready);
        // Two windows of 120 samples at 10 s, the second 30 samples later.
        QVERIFY(db.record(kAlice, {{"export_w", steady(kT0, 10 * kSecond, 120, 1200)}}, kT0 + 20 * kMinute));
        QVERIFY(db.record(kAlice, {{"export_w", steady(kT0 + 300 * kSecond, 10 * kSecond, 120, 1200)}},
                          kT0 + 25 * kMinute));
        const auto range = db.range(kAlice, kT0, kT0 + kDay, kT0 + 25 * kMinute);
        QVERIFY(range);
        QCOMPARE(range->series.value("export_w").size(), 150);
        QVERIFY(!range->aggregated);
        // 149 intervals of 10 s at 1200 W.
        QCOMPARE(wattHours(db, kAlice, "export_w", kT0, kT0 + kDay), 1200.0 * 1490 / 3600);
        const auto totals = db.totals(kAlice, {kT0, kT0 + kDay});
        QCOMPARE(totals->first().recordedSecs.value("export_w"), 1490);
        // A sample written again with another value keeps the first.
        QVERIFY(db.record(kAlice, {{"export_w", {{kT0, 5}}}}, kT0 + 26 * kMinute));
        QCOMPARE(db.range(kAlice, kT0, kT0 + 1, kT0 + 26 * kMinute)->series.value("export_w").first().value, 1200.0);
    }

    // A pause longer than the join limit is a gap: no energy, no recorded time.
    void gapsCountNothing()
    {
        HistoryDb db(path());
        QVERIFY(db.open(kT0).state == HistoryDb::Opened::Ready);
        QList<HistoryPoint> points = steady(kT0, 10 * kSecond, 7, 3600);       // 60 s
        points += steady(kT0 + 2 * 3600 * kSecond, 10 * kSecond, 13, 3600);   // 120 s, two hours later
        QVERIFY(db.record(kAlice, {{"pv_w", points}}, kT0 + 3 * 3600 * kSecond));
        QCOMPARE(wattHours(db, kAlice, "pv_w", kT0, kT0 + kDay), 3600.0 * 180 / 3600);
        QCOMPARE(db.totals(kAlice, {kT0, kT0 + kDay})->first().recordedSecs.value("pv_w"), 180);
    }

    // Rows carry the account and the hub: nobody sees another's, and
    // deleting one account's history leaves the others'.
    void accountsAndHubsApart()
    {
        HistoryDb db(path());
        QVERIFY(db.open(kT0).state == HistoryDb::Opened::Ready);
        const HistoryKey aliceOther{QStringLiteral("alice"), QStringLiteral("KV-HUB-0002")};
        const HistoryKey bob{QStringLiteral("bob"), QStringLiteral("KV-HUB-0001")};
        QVERIFY(db.record(kAlice, {{"export_w", steady(kT0, 10 * kSecond, 10, 100)}}, kT0 + kMinute * 5));
        QVERIFY(db.record(aliceOther, {{"export_w", steady(kT0, 10 * kSecond, 10, 200)}}, kT0 + kMinute * 5));
        QVERIFY(db.record(bob, {{"export_w", steady(kT0, 10 * kSecond, 10, 300)}}, kT0 + kMinute * 5));
        const auto firstValue = [&db](const HistoryKey &key) {
            const auto range = db.range(key, kT0, kT0 + kDay, kT0 + kMinute * 5);
            return range && !range->series.isEmpty() ? range->series.value("export_w").first().value : -1.0;
        };
        QCOMPARE(firstValue(kAlice), 100.0);
        QCOMPARE(firstValue(aliceOther), 200.0);
        QCOMPARE(firstValue(bob), 300.0);

        QVERIFY(db.erase(QStringLiteral("alice")));
        QCOMPARE(firstValue(kAlice), -1.0);
        QCOMPARE(firstValue(aliceOther), -1.0);
        QCOMPARE(firstValue(bob), 300.0);
        QVERIFY(!db.span(kAlice));
        QVERIFY(db.span(bob));
    }

    // After 35 days the raw samples go and their 5-minute buckets stay: the
    // energy and the recorded time are the same before and after, and the
    // day is drawn from the buckets. A series that was never sent stays absent.
    void foldingKeepsTheEnergy()
    {
        HistoryDb db(path());
        QVERIFY(db.open(kT0).state == HistoryDb::Opened::Ready);
        QList<HistoryPoint> ramp;
        for (int i = 0; i < 360; ++i) // an hour at 10 s, rising
            ramp.append({kT0 + 7 * 3600 * kSecond + i * 10 * kSecond, double(i * 7 % 1500)});
        QVERIFY(db.record(kAlice, {{"export_w", ramp}, {"battery_soc", steady(ramp.first().ms, 10 * kSecond, 360, 55)}},
                          kT0 + kDay / 2));
        const auto before = db.totals(kAlice, {kT0, kT0 + kDay});
        QVERIFY(before);
        QVERIFY(before->first().wattHours.value("export_w") > 0);
        QVERIFY(!before->first().wattHours.contains("power_w"));

        const qint64 later = kT0 + 36 * kDay;
        QVERIFY(db.prune(later));
        const auto after = db.totals(kAlice, {kT0, kT0 + kDay});
        QCOMPARE(after, before);
        const auto range = db.range(kAlice, kT0, kT0 + kDay, later);
        QVERIFY(range->aggregated);
        QCOMPARE(range->series.value("export_w").size(), 12); // an hour of 5-minute buckets
        QCOMPARE(range->series.value("battery_soc").first().value, 55.0);

        // Samples older than the raw keep are not written at all.
        QVERIFY(db.record(kAlice, {{"pv_w", steady(kT0, 10 * kSecond, 10, 100)}}, later));
        QVERIFY(!db.totals(kAlice, {kT0, kT0 + kDay})->first().wattHours.contains("pv_w"));
    }

    // A period's totals read whole UTC days from their daily sums and the
    // edges from the buckets: whatever the local midnight, they add up to
    // the same as the period cut into hours (each read from buckets only),
    // also after the bucket keep has cut a day in two.
    void wholeDaysAndEdgesAddUp_data()
    {
        QTest::addColumn<qint64>("offset");
        QTest::newRow("UTC midnight") << qint64(0);
        QTest::newRow("UTC+5:30") << qint64(-(5 * 60 + 30) * kMinute);
        QTest::newRow("UTC-8") << qint64(8 * 60 * kMinute);
        QTest::newRow("between buckets") << qint64(7 * kMinute + 13 * kSecond);
    }
    void wholeDaysAndEdgesAddUp()
    {
        QFETCH(qint64, offset);
        HistoryDb db(path());
        QVERIFY(db.open(kT0).state == HistoryDb::Opened::Ready);
        QList<HistoryPoint> wave;
        for (int i = 0; i < 4 * 24 * 60; ++i) // four days at one a minute, from the day before kT0
            wave.append({kT0 - kDay + i * kMinute, double((i * 37) % 2000)});
        QVERIFY(db.record(kAlice, {{"pv_w", wave}}, kT0 + 3 * kDay));

        const qint64 from = kT0 + offset;
        const qint64 to = from + 2 * kDay;
        const auto checkAddsUp = [&](double *wattHours) {
            QList<qint64> hours;
            for (qint64 t = from; t <= to; t += 3600 * kSecond)
                hours.append(t);
            const auto whole = db.totals(kAlice, {from, to});
            const auto pieces = db.totals(kAlice, hours);
            QVERIFY(whole && pieces);
            double sumWh = 0;
            qint64 sumSecs = 0;
            for (const HistoryTotals &piece : *pieces) {
                sumWh += piece.wattHours.value("pv_w");
                sumSecs += piece.recordedSecs.value("pv_w");
            }
            QVERIFY2(qAbs(whole->first().wattHours.value("pv_w") - sumWh) < 1e-6,
                     qPrintable(QStringLiteral("%1 vs %2").arg(whole->first().wattHours.value("pv_w")).arg(sumWh)));
            QCOMPARE(whole->first().recordedSecs.value("pv_w"), sumSecs);
            *wattHours = sumWh;
        };
        double before = 0;
        checkAddsUp(&before);
        QVERIFY(before > 0);

        // Three years on, the keep's edge falls at noon of kT0's day.
        QVERIFY(db.prune(kT0 + kDay / 2 + HistoryDb::kBucketKeepMs));
        double after = 0;
        checkAddsUp(&after);
        QVERIFY(after < before);
    }

    // A file of the schema before daily sums is brought up to date in place:
    // nothing set aside, every total the same.
    void earlierSchemaUpgradedInPlace()
    {
        std::optional<QList<HistoryTotals>> before;
        const QList<qint64> bounds{kT0 - kDay / 3, kT0 + kDay, kT0 + 2 * kDay + kDay / 3};
        {
            HistoryDb db(path());
            QVERIFY(db.open(kT0).state == HistoryDb::Opened::Ready);
            QList<HistoryPoint> wave;
            for (int i = 0; i < 3 * 24 * 60; ++i)
                wave.append({kT0 - kDay / 2 + i * kMinute, double((i * 11) % 900)});
            QVERIFY(db.record(kAlice, {{"export_w", wave}, {"pv_w", wave}}, kT0 + 3 * kDay));
            before = db.totals(kAlice, bounds);
            QVERIFY(before && before->first().wattHours.value("export_w") > 0);
        }
        {
            QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("earlier"));
            raw.setDatabaseName(path());
            QVERIFY(raw.open());
            QSqlQuery q(raw);
            QVERIFY(q.exec(QStringLiteral("DROP TABLE days")));
            QVERIFY(q.exec(QStringLiteral("PRAGMA user_version=1")));
            raw.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("earlier"));

        HistoryDb db(path());
        const HistoryDb::OpenOutcome outcome = db.open(kT0 + 3 * kDay);
        QCOMPARE(outcome.state, HistoryDb::Opened::Ready);
        QVERIFY(outcome.keptAs.isEmpty());
        QCOMPARE(QDir(m_dir.path()).entryList({"*.damaged-*"}, QDir::Files), QStringList());
        QCOMPARE(db.totals(kAlice, bounds), before);
    }

    // A bad file is set aside beside the new one and history starts afresh;
    // a newer schema is left alone; a place that cannot be written turns
    // history off. Nothing throws or crashes.
    void badFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("state");
        QTest::newRow("garbage") << "garbage" << int(HistoryDb::Opened::StartedAfresh);
        QTest::newRow("truncated") << "truncated" << int(HistoryDb::Opened::StartedAfresh);
        QTest::newRow("another program's") << "foreign" << int(HistoryDb::Opened::StartedAfresh);
        QTest::newRow("older schema") << "older" << int(HistoryDb::Opened::StartedAfresh);
        QTest::newRow("newer schema") << "newer" << int(HistoryDb::Opened::Newer);
        QTest::newRow("empty file") << "empty" << int(HistoryDb::Opened::Ready);
        QTest::newRow("folder cannot be made") << "unwritable" << int(HistoryDb::Opened::Unwritable);
    }
    void badFiles()
    {
        QFETCH(QString, kind);
        QFETCH(int, state);
        QString file = path();
        const qint64 appId = 0x4B564853;
        if (kind == "garbage") {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(8192, '\x5a'));
        } else if (kind == "truncated") {
            {
                HistoryDb full(file);
                QVERIFY(full.open(kT0).state == HistoryDb::Opened::Ready);
                QList<HistoryPoint> many = steady(kT0, kSecond, 20000, 42);
                QVERIFY(full.record(kAlice, {{"export_w", many}, {"pv_w", many}}, kT0 + kDay));
            }
            QFile f(file);
            QVERIFY(f.size() > 64 * 1024);
            QVERIFY(f.resize(f.size() / 3));
        } else if (kind == "foreign") {
            writeForeign(file, 0, 0);
        } else if (kind == "older") {
            writeForeign(file, 0, appId);
        } else if (kind == "newer") {
            writeForeign(file, HistoryDb::kSchemaVersion + 1, appId);
        } else if (kind == "empty") {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
        } else {
            QFile blocker(m_dir.filePath("blocker"));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            file = m_dir.filePath("blocker/history.sqlite");
        }
        const QByteArray original = [&file] {
            QFile f(file);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();

        HistoryDb db(file);
        const HistoryDb::OpenOutcome outcome = db.open(kT0);
        QCOMPARE(int(outcome.state), state);
        switch (outcome.state) {
        case HistoryDb::Opened::StartedAfresh: {
            QVERIFY2(outcome.keptAs.startsWith(file + ".damaged-"), qPrintable(outcome.keptAs));
            QFile kept(outcome.keptAs);
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QCOMPARE(kept.readAll(), original);
            QVERIFY(db.record(kAlice, {{"export_w", steady(kT0, 10 * kSecond, 3, 100)}}, kT0));
            QCOMPARE(db.range(kAlice, kT0, kT0 + kDay, kT0)->series.value("export_w").size(), 3);
            break;
        }
        case HistoryDb::Opened::Ready:
            QVERIFY(db.record(kAlice, {{"export_w", steady(kT0, 10 * kSecond, 3, 100)}}, kT0));
            break;
        case HistoryDb::Opened::Newer: {
            QVERIFY(!db.isOpen());
            QVERIFY(!db.record(kAlice, {{"export_w", steady(kT0, 10 * kSecond, 3, 100)}}, kT0));
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), original);
            break;
        }
        case HistoryDb::Opened::Unwritable:
            QVERIFY(!outcome.error.isEmpty());
            QVERIFY(!db.isOpen());
            QVERIFY(!db.range(kAlice, kT0, kT0 + kDay, kT0));
            break;
        }
    }

    // The file opened again keeps what was written, and the schema's marks.
    void reopens()
    {
        {
            HistoryDb db(path());
            QVERIFY(db.open(kT0).state == HistoryDb::Opened::Ready);
            QVERIFY(db.record(kAlice, {{"power_w", steady(kT0, 10 * kSecond, 30, 500)}}, kT0 + kMinute * 5));
        }
        HistoryDb db(path());
        QCOMPARE(db.open(kT0 + kMinute * 10).state, HistoryDb::Opened::Ready);
        QCOMPARE(db.range(kAlice, kT0, kT0 + kDay, kT0 + kMinute * 10)->series.value("power_w").size(), 30);
        const auto span = db.span(kAlice);
        QVERIFY(span);
        QCOMPARE(span->first, kT0);
    }
};

QTEST_GUILESS_MAIN(TestHistoryDb)
#include "tst_history_db.moc"
