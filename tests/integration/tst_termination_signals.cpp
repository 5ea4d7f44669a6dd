// SIGTERM and SIGINT end the program through its event loop: exec()
// returns 0 and a preference change still waiting for its write is on disk.
// The signal is raised in this very process; without the handler it would
// end the test run.

#include <QtTest>

#include "app/termination_signals.h"
#include "core/storage/preferences_store.h"
#include "support/task_helpers.h"
#include "support/test_scope.h"

#include <csignal>

class TestTerminationSignals : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_preferences = std::make_unique<ScratchPreferences>(); }
    void cleanup() { m_preferences.reset(); }

    void signalQuitsThroughTheEventLoop_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }
    void signalQuitsThroughTheEventLoop()
    {
        QFETCH(int, signalNumber);
        installQuitOnTerminationSignals(*QCoreApplication::instance());
        PreferencesStore *store = awaitTask(PreferencesStore::instance());
        const QString path = store->filePath();
        bool aboutToQuit = false;
        const auto connection
            = connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [&] { aboutToQuit = true; });

        QTimer::singleShot(0, this, [&] {
            // Not awaited: a coalesced write still waiting when the signal comes.
            store->setInt(QStringLiteral("kv_desktop_polling_seconds"), 5 + signalNumber);
            ::raise(signalNumber);
        });
        QTimer guard; // should the signal do nothing
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, this, [] { QCoreApplication::exit(99); });
        guard.start(5000);
        const int status = QCoreApplication::exec();
        disconnect(connection);

        QCOMPARE(status, 0);
        QVERIFY(aboutToQuit);
        PreferencesStore onDisk(path);
        QCOMPARE(onDisk.getInt(QStringLiteral("kv_desktop_polling_seconds")), 5 + signalNumber);
    }

private:
    std::unique_ptr<ScratchPreferences> m_preferences;
};

QTEST_GUILESS_MAIN(TestTerminationSignals)
#include "tst_termination_signals.moc"
