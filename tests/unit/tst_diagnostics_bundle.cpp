/*
 * Builds request records and bundle inputs by hand and checks what the request log, the scrubber
 * and the zip writer make of them. Log tests pass records from answered() through
 * RequestLog::add() and read them back with records() or spread(). The bundle test takes the whole
 * path: bundleFiles() turns inputs into files, writeZip() puts them on disk, and readZip() brings
 * them back for checks on names and content. The tests share no state, so their order does not
 * matter.
 */
#include <QtTest>

#include <QJsonDocument>
#include <QTemporaryDir>

#include "app/diagnostics_bundle.h"
#include "support/zip_reader.h"
#include "core/network/request_log.h"

using namespace diagnostics;

namespace {

// With a status the record counts as answered and carries no failure text; with std::nullopt it
// stands for a time-out, which spread() must leave out.
RequestRecord answered(qint64 ms, std::optional<int> status = 200)
{
    RequestRecord record;
    record.at = QDateTime::currentDateTimeUtc();
    record.method = QStringLiteral("GET");
    record.path = QStringLiteral("/v1/app/devices/hub-1/summary");
    record.status = status;
    record.failure = status ? QString() : QStringLiteral("receive time-out");
    record.durationMs = ms;
    return record;
}

} // namespace

// The bundle's parts that need no running console: the request log's
// bounds and spread, the scrubbing of secrets and addresses, the archive.
class TestDiagnosticsBundle : public QObject
{
    Q_OBJECT

private slots:
    void requestLogKeepsTheLatest()
    {
        // Five records go into a log bounded at three, so durations 1 and 2 are dropped and 3, 4,
        // 5 remain, oldest first.
        RequestLog log(3);
        for (int i = 1; i <= 5; ++i)
            log.add(answered(i));
        const QList<RequestRecord> records = log.records();
        QCOMPARE(records.size(), 3);
        QCOMPARE(records.first().durationMs, 3);
        QCOMPARE(records.last().durationMs, 5);
    }

    void spread_data()
    {
        QTest::addColumn<QList<qint64>>("durations"); // negative: no answer (a time-out)
        QTest::addColumn<int>("window");
        QTest::addColumn<qint64>("p50");
        QTest::addColumn<qint64>("p95");
        QTest::addColumn<int>("samples");
        QTest::newRow("one") << QList<qint64>{230} << 50 << qint64(230) << qint64(230) << 1;
        // The durations arrive unsorted, so their order must not matter. p50 is the lower of the
        // two middle values, 20, not their mean of 25.
        QTest::newRow("even count") << QList<qint64>{40, 10, 30, 20} << 50 << qint64(20) << qint64(40) << 4;
        QList<qint64> hundred;
        for (int i = 1; i <= 100; ++i)
            hundred << i;
        // The window holds 51 to 100. Both figures are real samples picked by rank, rounded up:
        // p50 is the 25th value, 75, and p95 the 48th (0.95 * 50 = 47.5), 98.
        QTest::newRow("only the last fifty") << hundred << 50 << qint64(75) << qint64(98) << 50;
        QTest::newRow("time-outs left out") << QList<qint64>{100, -30000, 200} << 50 << qint64(100) << qint64(200) << 2;
    }
    void spread()
    {
        QFETCH(QList<qint64>, durations);
        QFETCH(int, window);
        RequestLog log;
        // A negative duration is logged as its positive value without a status: -30000 becomes a
        // 30000 ms time-out. Were it counted, p95 in that row would be 30000 instead of 200.
        for (qint64 ms : durations)
            log.add(ms < 0 ? answered(-ms, std::nullopt) : answered(ms));
        const std::optional<LatencySpread> spread = log.spread(window);
        QVERIFY(spread);
        QTEST(spread->p50Ms, "p50");
        QTEST(spread->p95Ms, "p95");
        QTEST(spread->samples, "samples");
    }

    void noSpreadWithoutAnswers()
    {
        RequestLog log;
        QVERIFY(!log.spread());
        log.add(answered(10000, std::nullopt));
        QVERIFY(!log.spread());
    }

    void scrub_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("scrubbed");
        QTest::newRow("token and key") << "Bearer tok-123 with key-9" << "Bearer [redacted] with [redacted]";
        QTest::newRow("address") << "owner demo@kelvora.example here" << "owner d***@kelvora.example here";
        QTest::newRow("address in JSON") << R"({"email":"a.b+c@mail.example.org"})"
                                         << R"({"email":"a***@mail.example.org"})";
        // Spaces around the @ or a domain without a dot do not make an address, so this text must
        // come back unchanged.
        QTest::newRow("no address") << "a @ b, user@localhost" << "a @ b, user@localhost";
        QTest::newRow("nothing") << "plain" << "plain";
    }
    void scrub()
    {
        QFETCH(QString, text);
        // The empty third secret must have no effect; replacing an empty string would put the
        // marker between all the characters.
        QTEST(diagnostics::scrub(text, {QStringLiteral("tok-123"), QStringLiteral("key-9"), QString()}), "scrubbed");
    }

    // Every file is scrubbed, the payloads are pretty JSON, and the archive
    // reads back as written.
    void bundleRoundTrip()
    {
        BundleInputs in;
        in.appVersion = QStringLiteral("1.0.1");
        in.hubId = QStringLiteral("hub-1");
        in.requests = {answered(120)};
        in.logLines = {QStringLiteral("warning kelvora.session: careless tok-123 demo@kelvora.example")};
        in.summary = QJsonObject{{"owner_email", "demo@kelvora.example"}, {"pv_w", 1200}};
        in.secrets = {QStringLiteral("tok-123")};
        in.history = HistoryFacts{4096, 1765000000000, 1765100000000, QStringLiteral("on")};

        QTemporaryDir dir;
        const QString path = dir.filePath("bundle.zip");
        QString error;
        QVERIFY2(writeZip(path, bundleFiles(in), &error), qPrintable(error));
        const std::optional<QList<BundleFile>> files = readZip(path);
        QVERIFY(files);
        QStringList names;
        for (const BundleFile &file : *files) {
            names << file.name;
            QVERIFY2(!file.bytes.contains("tok-123"), qPrintable(file.name));
            // The address is not among in.secrets, so it has to be caught by its form, in the log
            // line and in the summary alike.
            QVERIFY2(!file.bytes.contains("demo@kelvora.example"), qPrintable(file.name));
        }
        // The order is fixed here because the checks below pick files by position; a failed
        // compare returns before at() can go out of range.
        QCOMPARE(names, QStringList({"about.txt", "settings.json", "requests.txt", "log.txt", "summary.json",
                                     "history.txt"}));
        const QJsonObject summary = QJsonDocument::fromJson(files->at(4).bytes).object();
        QCOMPARE(summary.value("hub").toString(), QString("hub-1"));
        QCOMPARE(summary.value("received").toObject().value("owner_email").toString(), QString("d***@kelvora.example"));
        QVERIFY(files->at(2).bytes.contains("GET /v1/app/devices/hub-1/summary 200 120 ms"));
        QVERIFY(files->at(3).bytes.contains("careless [redacted] d***@kelvora.example"));
        QVERIFY(files->at(5).bytes.contains("File size: 4096 bytes"));
    }

    // A place that cannot be written is told, and nothing is left there.
    void unwritablePlaceIsTold()
    {
        QTemporaryDir dir;
        // The parent folders do not exist and writeZip() is expected to fail rather than create
        // them.
        const QString path = dir.filePath("missing/folder/bundle.zip");
        QString error;
        QVERIFY(!writeZip(path, {{QStringLiteral("a.txt"), "a"}}, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFile::exists(path));
    }
};

QTEST_GUILESS_MAIN(TestDiagnosticsBundle)
#include "tst_diagnostics_bundle.moc"
