// The console's zip archives, read back by two zip readers that are not
// its own: QuaZip (minizip) and Python's zipfile.

#include <QtTest>

#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "core/storage/zip_archive.h"
#include "support/zip_reader.h"

class TestZipArchive : public QObject
{
    Q_OBJECT
private slots:
    void crcOfTheCheckString()
    {
        // This is the well-known check value of the CRC-32 that zip uses; another polynomial or
        // bit order would give a different number.
        QCOMPARE(zip_archive::crc32("123456789"), 0xCBF43926u);
        QCOMPARE(zip_archive::crc32(QByteArray()), 0u);
    }

    void readsBackAsWritten_data()
    {
        QTest::addColumn<QList<zip_archive::Entry>>("entries");
        QByteArray noise(64 * 1024, Qt::Uninitialized);
        // The fixed seed gives the same noise on each run, so a failure can be repeated.
        QRandomGenerator generator(7);
        for (char &byte : noise)
            byte = char(generator.bounded(256));
        QTest::newRow("text") << QList<zip_archive::Entry>{{"log.txt", "one line\n"}};
        // The entry after the empty one shows that a file without data does not upset the position
        // of the next.
        QTest::newRow("empty file") << QList<zip_archive::Entry>{{"empty.txt", {}}, {"after.txt", "x"}};
        // The name has to be marked as UTF-8 in the archive, or Python would decode it as code
        // page 437 and the names would differ.
        QTest::newRow("non-ASCII name") << QList<zip_archive::Entry>{{"Grüße — 令牌.txt", "ü"}};
        QTest::newRow("incompressible") << QList<zip_archive::Entry>{{"noise.bin", noise}};
        // The 30-byte line repeated 40000 times makes 1,200,000 bytes, which compress very well.
        QTest::newRow("large and repetitive")
            << QList<zip_archive::Entry>{{"requests.txt", QByteArray("GET /v1/app/devices 200 12 ms\n").repeated(40000)},
                                         {"about.txt", "Kelvora Desktop"}};
    }
    void readsBackAsWritten()
    {
        QFETCH(QList<zip_archive::Entry>, entries);
        QTemporaryDir dir;
        const QString path = dir.filePath("bundle.zip");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The stamp must match the one in the Python check below. Zip times count in steps of two
        // seconds, so an odd second could not come back exactly.
        file.write(zip_archive::make(entries, QDateTime(QDate(2026, 12, 31), QTime(23, 58, 30))));
        // Closing flushes the data, which both readers need since they open the file by its path.
        file.close();

        const auto files = diagnostics::readZip(path);
        QVERIFY(files);
        QCOMPARE(files->size(), entries.size());
        for (int i = 0; i < entries.size(); ++i) {
            QCOMPARE(files->at(i).name, entries.at(i).name);
            QCOMPARE(files->at(i).bytes, entries.at(i).bytes);
        }

        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        // By now the first reader's checks have passed; without Python the row is still reported
        // as skipped.
        if (python.isEmpty())
            QSKIP("no python3 here for the second reader");
        // CRCs, names, the stamp and the permissions, as unzip would see them.
        const char *check = R"(
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
assert z.testzip() is None, "a CRC does not match"
for i in z.infolist():
    assert i.date_time == (2026, 12, 31, 23, 58, 30), i.date_time
    assert i.external_attr >> 16 == 0o100644, oct(i.external_attr >> 16)
    assert i.compress_type == zipfile.ZIP_DEFLATED
    sys.stdout.buffer.write(i.filename.encode() + b"\n")
)";
        // The script expects deflate for each entry, even the empty and the incompressible one, so
        // storing them raw would fail. The upper 16 bits of external_attr hold the Unix mode, here
        // a regular file with 0644.
        QProcess reader;
        reader.start(python, {QStringLiteral("-c"), QString::fromLatin1(check), path});
        QVERIFY(reader.waitForFinished(30000));
        // A failed assert makes Python exit with a non-zero code, and its traceback becomes the
        // test's message.
        QVERIFY2(reader.exitCode() == 0, reader.readAllStandardError().constData());
        QStringList names;
        for (const zip_archive::Entry &entry : entries)
            names << entry.name;
        // The script writes names as raw UTF-8 bytes, so the locale plays no part, and they must
        // come in the order the entries were given.
        QCOMPARE(QString::fromUtf8(reader.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts), names);
    }
};

QTEST_GUILESS_MAIN(TestZipArchive)
#include "tst_zip_archive.moc"
