// The preferences file: typed values, background atomic writes, recovery
// from a corrupt file, and the shared per-user instance.

#include <QtTest>

#include "core/storage/preferences_error.h"
#include "core/storage/preferences_store.h"

#include "support/task_helpers.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

// Picks the setter a row uses and the getter describeGet() tries.
enum class Kind { Text, Bool, Int };

// A file that cannot be opened gives the same empty result as an empty file, so tests for absence
// use QFile::exists() or a directory listing instead.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed QVERIFY here returns from this helper alone; the calling test is marked as failed but
// runs on. The bytes are flushed when the QFile goes out of scope, before the caller opens the
// path.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Whether each typed get answers (value as text) or fails with the type error.
QString describeGet(const PreferencesStore &store, Kind kind, const QString &key)
{
    // Three outcomes are kept apart: a prefixed value, "none" for a key that is absent, and
    // "fails" for a key that holds another kind. An empty text therefore reads "text:", not
    // "none".
    try {
        switch (kind) {
        case Kind::Text: {
            const auto v = store.getString(key);
            return v ? QStringLiteral("text:") + *v : QStringLiteral("none");
        }
        case Kind::Bool: {
            const auto v = store.getBool(key);
            return v ? QStringLiteral("bool:") + (*v ? "true" : "false") : QStringLiteral("none");
        }
        case Kind::Int: {
            const auto v = store.getInt(key);
            return v ? QStringLiteral("int:") + QString::number(*v) : QStringLiteral("none");
        }
        }
    } catch (const PreferencesError &) {
        return QStringLiteral("fails");
    }
    // The cases above all return, so this is reached only with a value outside the enum.
    return {};
}

// The order text, bool, int is the order of the "gets" column in the data tables.
QStringList describeAll(const PreferencesStore &store, const QString &key)
{
    return {describeGet(store, Kind::Text, key), describeGet(store, Kind::Bool, key),
            describeGet(store, Kind::Int, key)};
}

} // namespace

// Lets Kind travel through QVariant as a test data column. The macro specializes a Qt template, so
// it has to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(Kind)

class TestPreferencesStore : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // The new directory replaces the one of the previous test, which is deleted with its
        // contents. The path is only a name at this point; no file exists yet.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_path = m_dir->filePath(QStringLiteral("preferences.json"));
    }

    void typedValues_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QStringList>("gets"); // text, bool, int
        QTest::newRow("text") << Kind::Text << QVariant("hub-7")
                              << QStringList{"text:hub-7", "fails", "fails"};
        QTest::newRow("empty text") << Kind::Text << QVariant("")
                                    << QStringList{"text:", "fails", "fails"};
        QTest::newRow("numeric text is text") << Kind::Text << QVariant("3")
                                              << QStringList{"text:3", "fails", "fails"};
        QTest::newRow("true") << Kind::Bool << QVariant(true)
                              << QStringList{"fails", "bool:true", "fails"};
        QTest::newRow("false") << Kind::Bool << QVariant(false)
                               << QStringList{"fails", "bool:false", "fails"};
        QTest::newRow("integer") << Kind::Int << QVariant(3) << QStringList{"fails", "fails", "int:3"};
        // Zero and false must stay different kinds after a round trip through the file, so the
        // bool getter refuses a stored 0.
        QTest::newRow("zero is not false") << Kind::Int << QVariant(0)
                                           << QStringList{"fails", "fails", "int:0"};
        // The smallest int is spelled as a subtraction because 2147483648 does not fit in an int,
        // and negating it would give QVariant a wider type.
        QTest::newRow("negative") << Kind::Int << QVariant(-2147483647 - 1)
                                  << QStringList{"fails", "fails", "int:-2147483648"};
    }
    void typedValues()
    {
        QFETCH(Kind, kind);
        QFETCH(QVariant, value);
        QFETCH(QStringList, gets);
        const QString key = QStringLiteral("kv_desktop_test");
        {
            // The block ends this store before the second one opens the same path, so the later
            // values can come only from the file.
            PreferencesStore store(m_path);
            // A missing file is an empty store, and an absent key is no error for any of the three
            // getters.
            QCOMPARE(describeAll(store, key), (QStringList{"none", "none", "none"}));
            switch (kind) {
            case Kind::Text:
                awaitTask(store.setString(key, value.toString()));
                break;
            case Kind::Bool:
                awaitTask(store.setBool(key, value.toBool()));
                break;
            case Kind::Int:
                awaitTask(store.setInt(key, value.toInt()));
                break;
            }
            QCOMPARE(describeAll(store, key), gets);
        }
        PreferencesStore reopened(m_path); // as after a restart
        QCOMPARE(describeAll(reopened, key), gets);
        QCOMPARE(describeAll(reopened, QStringLiteral("kv_desktop_other")),
                 (QStringList{"none", "none", "none"}));
    }

    void valuesOfOtherKindsInTheFile_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QStringList>("gets");
        QTest::newRow("fraction") << QByteArray(R"({"k": 3.5})") << QStringList{"fails", "fails", "fails"};
        // JSON has one number type, so 3.0 has no fraction to lose and is accepted as 3, whereas
        // 3.5 above is refused.
        QTest::newRow("whole number as decimal") << QByteArray(R"({"k": 3.0})")
                                                  << QStringList{"fails", "fails", "int:3"};
        // 3000000000 is above the int maximum of 2147483647 and must fail rather than wrap around.
        QTest::newRow("beyond int") << QByteArray(R"({"k": 3000000000})")
                                    << QStringList{"fails", "fails", "fails"};
        // A null is a key that is present with the wrong kind, so it fails where an absent key
        // would give "none".
        QTest::newRow("null") << QByteArray(R"({"k": null})") << QStringList{"fails", "fails", "fails"};
        QTest::newRow("list") << QByteArray(R"({"k": [1]})") << QStringList{"fails", "fails", "fails"};
        QTest::newRow("text true") << QByteArray(R"({"k": "true"})")
                                   << QStringList{"text:true", "fails", "fails"};
    }
    void valuesOfOtherKindsInTheFile()
    {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, gets);
        // Written before the store is constructed, so that the store finds the file when it opens.
        writeFile(m_path, json);
        PreferencesStore store(m_path);
        QCOMPARE(describeAll(store, QStringLiteral("k")), gets);
    }

    void changesAreVisibleAtOnceAndWrittenLater()
    {
        PreferencesStore store(m_path);
        // Awaited so that "1" is on disk; the check below needs an old value to find there.
        awaitTask(store.setString(QStringLiteral("a"), QStringLiteral("1")));

        auto pending = store.setString(QStringLiteral("a"), QStringLiteral("2"));
        // The change is in memory as soon as the setter returns, before its task is awaited.
        QCOMPARE(store.getString(QStringLiteral("a")), QStringLiteral("2"));
        QVERIFY(readFile(m_path).contains("\"1\"")); // not written in the caller's stack
        awaitTask(std::move(pending));
        QCOMPARE(QJsonDocument::fromJson(readFile(m_path)).object().value("a").toString(),
                 QStringLiteral("2"));

        auto removal = store.remove(QStringLiteral("a"));
        QCOMPARE(store.getString(QStringLiteral("a")), std::nullopt);
        awaitTask(std::move(removal));
        QVERIFY(!QJsonDocument::fromJson(readFile(m_path)).object().contains("a"));
        // Removing a key that was not there has to complete, not throw.
        awaitTask(store.remove(QStringLiteral("never-set")));
    }

    void burstOfWritesEndsWithTheLastWholeState()
    {
        PreferencesStore store(m_path);
        QSignalSpy writes(&store, &PreferencesStore::writeFinished);
        // The tasks are collected instead of awaited one by one, since waiting after each change
        // would leave no burst to merge.
        std::vector<QCoro::Task<void>> tasks;
        for (int i = 1; i <= 300; ++i) {
            tasks.push_back(store.setInt(QStringLiteral("kv_desktop_polling_seconds"), i));
            // The last round is 300, an even number, so the final flag is true, as checked below.
            tasks.push_back(store.setBool(QStringLiteral("kv_desktop_offline_mode"), i % 2 == 0));
            if (i % 50 == 0)
                QCoreApplication::processEvents(); // some writes happen in between
        }
        // All 600 tasks must complete, although far fewer writes take place.
        for (auto &task : tasks)
            awaitTask(std::move(task));

        QVERIFY2(writes.size() < 50, "bursts are coalesced");
        const QJsonObject onDisk = QJsonDocument::fromJson(readFile(m_path)).object();
        QCOMPARE(onDisk.value("kv_desktop_polling_seconds").toInt(), 300);
        QCOMPARE(onDisk.value("kv_desktop_offline_mode").toBool(), true);
        // The atomic write must leave no temporary file beside the real one.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{"preferences.json"});
        PreferencesStore reopened(m_path);
        QCOMPARE(reopened.getInt(QStringLiteral("kv_desktop_polling_seconds")), 300);
    }

    void pendingChangesAreWrittenWhenTheStoreGoes()
    {
        // Declared outside the block because the coroutine sets it through a pointer while the
        // store is being destroyed.
        bool completed = false;
        {
            PreferencesStore store(m_path);
            // A caller still waiting for its write when the store goes (at exit).
            [](PreferencesStore *s, bool *done) -> QCoro::Task<void> {
                // The pointers arrive as parameters, which are copied into the coroutine's frame.
                // Captures would live in the temporary lambda, which is gone once the statement
                // ends and before the coroutine resumes.
                co_await s->setString(QStringLiteral("kv_desktop_selected_device"),
                                      QStringLiteral("hub-1"));
                *done = true;
            }(&store, &completed);
            QVERIFY(!completed);
        }
        // No event loop runs between the end of the block and this check, so the store's
        // destructor itself has to write the change and resume the waiting caller.
        QVERIFY(completed);
        PreferencesStore reopened(m_path);
        QCOMPARE(reopened.getString(QStringLiteral("kv_desktop_selected_device")),
                 QStringLiteral("hub-1"));
    }

    void corruptFileIsMovedAside_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::newRow("cut short") << QByteArray(R"({"kv_desktop_ai_enabled": tr)");
        // Valid JSON, but the top level is a list and not an object.
        QTest::newRow("list") << QByteArray("[1, 2]");
        // A file of zero length counts as corrupt, unlike a file that does not exist.
        QTest::newRow("empty") << QByteArray();
        // The length is given because the first byte is zero, and a plain C string would end
        // there.
        QTest::newRow("binary") << QByteArray("\x00\xff\x10", 3);
    }
    void corruptFileIsMovedAside()
    {
        QFETCH(QByteArray, contents);
        writeFile(m_path, contents);
        PreferencesStore store(m_path);
        // Opening a corrupt file does not throw; the store starts empty, and the half-written key
        // of the first row is not rescued.
        QCOMPARE(store.getBool(QStringLiteral("kv_desktop_ai_enabled")), std::nullopt);

        const QStringList aside =
            QDir(m_dir->path()).entryList({QStringLiteral("preferences.json.corrupt-*")}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        QCOMPARE(readFile(m_dir->filePath(aside.first())), contents); // kept for inspection

        // Moving the file aside leaves the path free, so the same store can save again.
        awaitTask(store.setBool(QStringLiteral("kv_desktop_ai_enabled"), false));
        PreferencesStore reopened(m_path);
        QCOMPARE(reopened.getBool(QStringLiteral("kv_desktop_ai_enabled")), false);
    }

    void unreadableFileIsAnError()
    {
        QVERIFY(QDir().mkpath(m_path)); // a folder where the file should be
        // Something that exists but cannot be read is reported at construction, neither taken for
        // an empty store nor moved aside as corrupt.
        QVERIFY_THROWS_EXCEPTION(PreferencesError, PreferencesStore store(m_path));
    }

    void failedWriteFailsTheChange()
    {
        const QString blocker = m_dir->filePath(QStringLiteral("not-a-folder"));
        writeFile(blocker, "x");
        // The parent of this path is a regular file, so no write can succeed. Construction still
        // passes, and the error comes from the awaited change.
        PreferencesStore store(blocker + QStringLiteral("/preferences.json"));
        QVERIFY_THROWS_EXCEPTION(PreferencesError,
                                 awaitTask(store.setInt(QStringLiteral("k"), 1)));
        QCOMPARE(store.getInt(QStringLiteral("k")), 1); // still visible in this run
    }

    // The write fails because a folder stands where the file must go (root
    // writes to read-only folders, so a blocker is the portable way).
    void failedWriteIsRetried_data()
    {
        QTest::addColumn<bool>("atExit");
        QTest::newRow("with the next change") << false;
        QTest::newRow("when the store goes, at exit") << true;
    }
    void failedWriteIsRetried()
    {
        QFETCH(bool, atExit);
        auto store = std::make_unique<PreferencesStore>(m_path);
        // This first write succeeds and puts the flag on disk; removing the file then takes it
        // away again, so the final check on the flag needs a write of the whole state.
        awaitTask(store->setBool(QStringLiteral("kv_desktop_ai_enabled"), false));
        QVERIFY(QFile::remove(m_path));
        // The inner folder keeps the obstacle from being empty, so a plain remove cannot clear it.
        QVERIFY(QDir().mkpath(m_path + QStringLiteral("/blocker")));

        QVERIFY_THROWS_EXCEPTION(PreferencesError,
                                 awaitTask(store->setInt(QStringLiteral("kv_desktop_polling_seconds"), 7)));
        // The failed write must not have cleared the obstacle by itself.
        QVERIFY(QFileInfo(m_path).isDir());
        QVERIFY(QDir(m_path).removeRecursively()); // writes can succeed again

        // Both ways have to bring back the 7 that failed: the destructor without any newer change,
        // or the write caused by a change to an unrelated key.
        if (atExit)
            store.reset();
        else
            awaitTask(store->setString(QStringLiteral("kv_desktop_autonomy_level"), QStringLiteral("advisoryOnly")));

        PreferencesStore reopened(m_path);
        QCOMPARE(reopened.getInt(QStringLiteral("kv_desktop_polling_seconds")), 7);
        QCOMPARE(reopened.getBool(QStringLiteral("kv_desktop_ai_enabled")), false);
        if (!atExit)
            QCOMPARE(reopened.getString(QStringLiteral("kv_desktop_autonomy_level")), QStringLiteral("advisoryOnly"));
    }

    void lastingWriteFailureIsLoggedOnce()
    {
        // Static because the message handler is a plain function pointer, so its lambda cannot
        // capture a local.
        static QStringList warnings;
        warnings.clear();
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext &, const QString &message) {
                if (type == QtWarningMsg)
                    warnings << message;
            });
        {
            // Opened before the folder is made, as the constructor would throw on a folder at its
            // path.
            PreferencesStore store(m_path);
            QVERIFY(QDir().mkpath(m_path)); // in the way from the first write on
            // Awaiting inside the loop makes three separate failed writes instead of one merged
            // write.
            for (int i = 0; i < 3; ++i) {
                QVERIFY_THROWS_EXCEPTION(PreferencesError,
                                         awaitTask(store.setString(QStringLiteral("kv_desktop_selected_device"),
                                                                   QStringLiteral("hub-secret-%1").arg(i))));
            }
        } // and once more at exit
        // Put back after the store is gone, so that a warning from the write at exit would still
        // be counted.
        qInstallMessageHandler(previous);

        // Three failed changes and the attempt at exit together give one warning.
        QCOMPARE(warnings.size(), 1);
        QVERIFY2(warnings.first().contains(QDir::toNativeSeparators(m_path)), qPrintable(warnings.first()));
        // The message may name the file but not the values stored in it.
        QVERIFY2(!warnings.first().contains(QStringLiteral("hub-secret")), qPrintable(warnings.first()));
    }

    void flushWritesWhatIsPendingAtOnce()
    {
        PreferencesStore store(m_path);
        auto pending = store.setInt(QStringLiteral("kv_desktop_polling_seconds"), 9);
        QVERIFY(!QFile::exists(m_path)); // coalesced: not yet written

        // Synchronous: no events are processed before the second store reads the file.
        store.flush();

        PreferencesStore reopened(m_path);
        QCOMPARE(reopened.getInt(QStringLiteral("kv_desktop_polling_seconds")), 9);
        awaitTask(std::move(pending)); // and the change's task completes
    }

    void sharedInstanceLivesInTheAppDataFolder()
    {
        // Points the per-user data folder at the test's directory. It is set before the instance
        // is dropped, so that the next one is created there.
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir->path()));
        PreferencesStore::resetInstance();
        PreferencesStore *first = awaitTask(PreferencesStore::instance());
        // A second store on the same file would have its own copy of the values, so both calls
        // must give the same pointer.
        QCOMPARE(awaitTask(PreferencesStore::instance()), first);
        QVERIFY(first->filePath().startsWith(m_dir->path()));
        QVERIFY(first->filePath().endsWith(QStringLiteral("/preferences.json")));

        auto notAwaited = first->setBool(QStringLiteral("kv_desktop_transak_ready"), true);
        // The flag's task was not awaited, so the value survives only if dropping the instance
        // writes it out.
        PreferencesStore::resetInstance(); // a restart
        PreferencesStore *second = awaitTask(PreferencesStore::instance());
        QCOMPARE(second->getBool(QStringLiteral("kv_desktop_transak_ready")), true);
        // Keeps the shared instance from outliving the temporary directory.
        PreferencesStore::resetInstance();
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
};

QTEST_GUILESS_MAIN(TestPreferencesStore)
#include "tst_preferences_store.moc"
