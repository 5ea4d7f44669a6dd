#include <QtTest>

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include "core/logging/log_book.h"
#include "core/logging/log_categories.h"

// The console's own log: the ring of the latest lines, the rotating files,
// and Qt's logging rules deciding what gets in.
class TestLogBook : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { QLoggingCategory::setFilterRules(QString()); }

    void ringKeepsTheLatestLines()
    {
        LogBook book(QString(), 3);
        book.install();
        for (int i = 1; i <= 5; ++i)
            qCWarning(lcFeeds, "line %d", i);
        book.uninstall();
        qCWarning(lcFeeds, "after");

        const QStringList lines = book.lines();
        QCOMPARE(lines.size(), 3);
        QVERIFY2(lines.first().endsWith(" warning kelvora.feeds: line 3"), qPrintable(lines.first()));
        QVERIFY(lines.last().endsWith("line 5"));
        QVERIFY(LogBook::current() == nullptr);
    }

    // The rules pick what is kept: debug is off by default, a rule turns it on.
    void loggingRulesDecide()
    {
        LogBook book{QString()};
        book.install();
        qCDebug(lcNetwork, "hidden");
        qCInfo(lcNetwork, "shown");
        QLoggingCategory::setFilterRules(QStringLiteral("kelvora.network.debug=true\nkelvora.storage.info=false"));
        qCDebug(lcNetwork, "now shown");
        qCInfo(lcStorage, "now hidden");
        book.uninstall();

        const QString all = book.lines().join('\n');
        QVERIFY(!all.contains("hidden"));
        QVERIFY(all.contains("info kelvora.network: shown"));
        QVERIFY(all.contains("debug kelvora.network: now shown"));
    }

    // Past the size limit the file moves aside; no more than three are kept.
    void filesRotate()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath("logs");
        LogBook book(folder, LogBook::kMaxLines, 400);
        book.install();
        for (int i = 0; i < 40; ++i)
            qCWarning(lcUi, "a line of some fifty characters, number %02d", i);
        book.uninstall();

        const QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
        QCOMPARE(files, QStringList({"kelvora.log", "kelvora.log.1", "kelvora.log.2"}));
        for (const QString &name : files) {
            QFile file(QDir(folder).filePath(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY2(file.size() <= 400, qPrintable(name));
        }
        QFile newest(book.filePath());
        QVERIFY(newest.open(QIODevice::ReadOnly));
        QVERIFY(newest.readAll().trimmed().endsWith("number 39"));
    }

    // A folder that cannot be made keeps the book in memory, quietly.
    void unwritableFolderKeepsMemoryOnly()
    {
        QTemporaryDir dir;
        QFile blocker(dir.filePath("file"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        LogBook book(dir.filePath("file/logs"));
        book.install();
        qCWarning(lcStorage, "still kept");
        book.uninstall();
        QCOMPARE(book.lines().size(), 1);
        QVERIFY(!QFile::exists(book.filePath()));
    }
};

QTEST_GUILESS_MAIN(TestLogBook)
#include "tst_log_book.moc"
