// The local settings and the payout-setup flag over the real preferences
// file in a temporary folder: first run, restore, what each change writes,
// and values surviving a restart.

#include <QtTest>

#include <QJsonDocument>
#include <QJsonObject>

#include "app/settings_state.h"
#include "app/transak_state.h"
#include "core/storage/preferences_store.h"
#include "task_helpers.h"
#include "test_scope.h"

// Lets AutonomyLevel be a column type in the data tables below, since addColumn and QFETCH pass
// values through Qt's meta-type system. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(AutonomyLevel)

namespace {

// The keys come from the controllers' own constants, so values seeded through the store and values
// looked up in the file use the same names as the code under test.
const QString kPolling = QString::fromLatin1(SettingsController::kPollingSecondsKey);
const QString kOffline = QString::fromLatin1(SettingsController::kOfflineModeKey);
const QString kAi = QString::fromLatin1(SettingsController::kAiEnabledKey);
const QString kAutonomy = QString::fromLatin1(SettingsController::kAutonomyLevelKey);
const QString kAdvanced = QString::fromLatin1(SettingsController::kAdvancedModeKey);
const QString kTray = QString::fromLatin1(SettingsController::kKeepInTrayKey);
const QString kNotify = QString::fromLatin1(SettingsController::kNotificationsKey);
const QString kTransak = QString::fromLatin1(TransakSetupController::kReadyKey);

} // namespace

// Most tests follow one path: change something through a controller or the store, let it reach the
// file, call restart(), then look through a new Scope or at the raw JSON. State held in memory
// therefore cannot pass for stored state.
class TestSettingsState : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScratchPreferences> m_preferences;

    // Asks for the instance on each call instead of keeping the pointer, because restart() resets
    // that instance in between.
    PreferencesStore *store() { return awaitTask(PreferencesStore::instance()); }
    // What is on disk now (the store writes at the next turn of the event loop).
    QJsonObject fileContents()
    {
        QFile file(PreferencesStore::defaultFilePath());
        // A missing file gives an empty object, and so does text that is not a JSON object.
        // QTRY_COMPARE can therefore call this repeatedly until the write has landed.
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }
    // A restart: pending writes reach the file, the next use loads it again.
    void restart() { PreferencesStore::resetInstance(); }

private slots:
    void init() { m_preferences = std::make_unique<ScratchPreferences>(); }
    // Runs after a failed check too, so one test's folder is gone before the next init() makes
    // another.
    void cleanup() { m_preferences.reset(); }

    void autonomyNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("known");
        QTest::addColumn<AutonomyLevel>("level");
        QTest::newRow("advisoryOnly") << "advisoryOnly" << true << AutonomyLevel::AdvisoryOnly;
        QTest::newRow("confirmBeforeAction") << "confirmBeforeAction" << true << AutonomyLevel::ConfirmBeforeAction;
        QTest::newRow("fullyAutonomous") << "fullyAutonomous" << true << AutonomyLevel::FullyAutonomous;
        // From here on the rows are near misses: the match is exact, so other capitals, a leading
        // space or the enum's index give no level. Their level column is only filler, as the test
        // reads it just for known names.
        QTest::newRow("capitalised") << "FullyAutonomous" << false << AutonomyLevel::AdvisoryOnly;
        QTest::newRow("lower case") << "advisoryonly" << false << AutonomyLevel::AdvisoryOnly;
        QTest::newRow("padded") << " fullyAutonomous" << false << AutonomyLevel::AdvisoryOnly;
        QTest::newRow("index") << "2" << false << AutonomyLevel::AdvisoryOnly;
        QTest::newRow("empty") << "" << false << AutonomyLevel::AdvisoryOnly;
    }
    void autonomyNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, known);
        QFETCH(AutonomyLevel, level);
        const std::optional<AutonomyLevel> found = autonomyLevelFromName(name);
        QCOMPARE(found.has_value(), known);
        if (known) {
            // Dereferencing is fine here: the QCOMPARE above has already left the test if a known
            // name gave no value.
            QCOMPARE(*found, level);
            QCOMPARE(autonomyLevelName(level), name); // the stored form round-trips
        }
        QVERIFY(!autonomyLevelFromName(std::nullopt).has_value());
    }

    void firstRunKeepsDefaultsAndWritesNothing()
    {
        Scope scope;
        QList<SettingsState> seen;
        // Watching starts before the first read, so a state published by the later load would land
        // in seen.
        auto watch = scope.watch(settingsProvider, [&](const SettingsState &s) { seen << s; });
        const SettingsState state = scope.read(settingsProvider);
        QCOMPARE(state.pollingSeconds, 3);
        QCOMPARE(state.offlineMode, false);
        QCOMPARE(state.aiEnabled, true);
        QCOMPARE(state.autonomyLevel, AutonomyLevel::ConfirmBeforeAction);
        QCOMPARE(state.advancedMode, false);
        QCOMPARE(scope.read(transakSetupProvider), false);
        // Time for the load from the store to finish. Nothing should change, so there is no
        // condition to wait for.
        QTest::qWait(50);
        QVERIFY(seen.isEmpty());
        // Resetting flushes pending writes, so a write that was merely queued would now show up as
        // a file.
        restart();
        QVERIFY(!QFile::exists(PreferencesStore::defaultFilePath()));
    }

    void restoreTakesStoredValuesAndIgnoresUnknownLevel_data()
    {
        QTest::addColumn<QString>("storedLevel");
        QTest::addColumn<AutonomyLevel>("expected");
        QTest::newRow("exact name") << "advisoryOnly" << AutonomyLevel::AdvisoryOnly;
        // A level that is not recognised falls back to the default, ConfirmBeforeAction, and not
        // to the level it resembles. The other stored values are still taken.
        QTest::newRow("case differs") << "AdvisoryOnly" << AutonomyLevel::ConfirmBeforeAction;
        QTest::newRow("unknown") << "sometimes" << AutonomyLevel::ConfirmBeforeAction;
    }
    void restoreTakesStoredValuesAndIgnoresUnknownLevel()
    {
        QFETCH(QString, storedLevel);
        QFETCH(AutonomyLevel, expected);
        // 30 and false both differ from the defaults, 3 and true, so finding them later proves
        // they were read from the file.
        awaitTask(store()->setInt(kPolling, 30));
        awaitTask(store()->setBool(kAi, false));
        awaitTask(store()->setString(kAutonomy, storedLevel));
        // offline mode and advanced mode absent: they keep their defaults
        restart();

        Scope scope;
        auto watch = scope.watch(settingsProvider, [] { });
        // The restore arrives asynchronously and 30 marks its arrival. The other fields are then
        // checked without waiting, which relies on the restore publishing all values in one state.
        QTRY_COMPARE(scope.read(settingsProvider).pollingSeconds, 30);
        const SettingsState state = scope.read(settingsProvider);
        QCOMPARE(state.aiEnabled, false);
        QCOMPARE(state.autonomyLevel, expected);
        QCOMPARE(state.offlineMode, false);
        QCOMPARE(state.advancedMode, false);
    }

    void everySetterWritesEveryKey()
    {
        Scope scope;
        QList<SettingsState> seen;
        auto watch = scope.watch(settingsProvider, [&](const SettingsState &s) { seen << s; });
        SettingsController *settings = scope.controller(settingsProvider);

        settings->setAutonomyLevel(AutonomyLevel::FullyAutonomous);
        QCOMPARE(seen.size(), 1); // watchers hear of it at once
        QCOMPARE(seen.last().autonomyLevel, AutonomyLevel::FullyAutonomous);
        // One changed value writes all seven settings, defaults included. The payout-setup flag is
        // not among them.
        const QJsonObject expected{{kPolling, 3}, {kOffline, false}, {kAi, true}, {kAutonomy, "fullyAutonomous"},
                                   {kAdvanced, false}, {kTray, false}, {kNotify, true}};
        QTRY_COMPARE(fileContents(), expected);

        // Each of these five calls changes its value, and the event loop gets no turn in between.
        // Watchers still hear of every one: 1 earlier change plus 5 makes 6.
        settings->setPollingSeconds(12);
        settings->setOfflineMode(true);
        settings->setAiEnabled(false);
        settings->setKeepInTray(true);
        settings->setNotifications(false);
        QCOMPARE(seen.size(), 6);
        const QJsonObject latest{{kPolling, 12}, {kOffline, true}, {kAi, false}, {kAutonomy, "fullyAutonomous"},
                                 {kAdvanced, false}, {kTray, true}, {kNotify, false}};
        QTRY_COMPARE(fileContents(), latest); // the last of several quick changes wins
    }

    void toggleTwiceStoresTheStartValue()
    {
        Scope scope;
        SettingsController *settings = scope.controller(settingsProvider);
        auto watch = scope.watch(settingsProvider, [] { });
        settings->toggleAdvancedMode();
        QCOMPARE(scope.read(settingsProvider).advancedMode, true);
        // Waiting for true on disk before toggling back makes sure that both values are really
        // written, not just the last.
        QTRY_COMPARE(fileContents().value(kAdvanced), QJsonValue(true));
        settings->toggleAdvancedMode();
        QCOMPARE(scope.read(settingsProvider).advancedMode, false);
        // A missing key would read as undefined, which does not equal false, so this shows that
        // false was stored and the key not dropped.
        QTRY_COMPARE(fileContents().value(kAdvanced), QJsonValue(false));
        QCOMPARE(fileContents().size(), 7);
    }

    void valuesSurviveANewScopeOverTheSameFile()
    {
        {
            Scope scope;
            SettingsController *settings = scope.controller(settingsProvider);
            settings->setPollingSeconds(9);
            settings->setOfflineMode(true);
            settings->setAiEnabled(false);
            settings->setAutonomyLevel(AutonomyLevel::AdvisoryOnly);
            settings->toggleAdvancedMode();
            settings->setKeepInTray(true);
            settings->setNotifications(false);
            scope.controller(transakSetupProvider)->markReady();
            QCOMPARE(scope.read(transakSetupProvider), true);
            // The flag and the settings belong to different controllers, so each write is awaited
            // by itself before the scope closes.
            QTRY_COMPARE(fileContents().value(kTransak), QJsonValue(true));
            QTRY_COMPARE(fileContents().value(kAdvanced), QJsonValue(true));
        }
        restart();

        Scope scope;
        auto settingsWatch = scope.watch(settingsProvider, [] { });
        auto transakWatch = scope.watch(transakSetupProvider, [] { });
        QTRY_COMPARE(scope.read(settingsProvider).pollingSeconds, 9);
        const SettingsState state = scope.read(settingsProvider);
        QCOMPARE(state.offlineMode, true);
        QCOMPARE(state.aiEnabled, false);
        QCOMPARE(state.autonomyLevel, AutonomyLevel::AdvisoryOnly);
        QCOMPARE(state.advancedMode, true);
        QCOMPARE(state.keepInTray, true);
        QCOMPARE(state.notifications, false);
        // The flag is restored separately from the settings, so their arrival says nothing about
        // it and it needs its own wait.
        QTRY_COMPARE(scope.read(transakSetupProvider), true);
    }

    void changeWhileWritesFailReachesTheFileAtExit()
    {
        // A folder where the file must go makes every write fail.
        store();
        // The store is loaded first, while the path is still free, so that only its writes and not
        // its load meet the folder.
        const QString path = PreferencesStore::defaultFilePath();
        QVERIFY(QDir().mkpath(path));
        {
            Scope scope;
            auto watch = scope.watch(settingsProvider, [] { });
            // Every key fails to write.
            scope.controller(settingsProvider)->toggleAdvancedMode();
            // Gives the write time to be tried and to fail. The folder still standing afterwards
            // shows that it was not replaced by a file.
            QTest::qWait(50);
            QVERIFY(QFileInfo(path).isDir());
        }
        // The folder has to go before the restart, or the last try would fail like the earlier
        // ones.
        QVERIFY(QDir(path).removeRecursively());
        restart(); // the exit: the store tries once more

        const QJsonObject expected{{kPolling, 3}, {kOffline, false}, {kAi, true}, {kAutonomy, "confirmBeforeAction"},
                                   {kAdvanced, true}, {kTray, false}, {kNotify, true}};
        // Compared once, without retrying: the file must be complete by the time resetInstance()
        // returns.
        QCOMPARE(fileContents(), expected);
    }

    void wrongTypeInTheStoreLeavesTheDefaults()
    {
        awaitTask(store()->setString(kPolling, QStringLiteral("ten")));
        awaitTask(store()->setBool(kOffline, true));
        restart();
        Scope scope;
        auto watch = scope.watch(settingsProvider, [] { });
        QTest::qWait(50);
        // The whole state is compared, so the valid offline value stored beside the bad one must
        // not show either: one wrong type discards the entire restore, unlike an unknown level
        // name.
        QCOMPARE(scope.read(settingsProvider), SettingsState{});
    }
};

QTEST_GUILESS_MAIN(TestSettingsState)
#include "tst_settings_state.moc"
