// The session token in the real OS credential store (Secret Service inside
// the private D-Bus session of scripts/with-keyring.sh).

#include <QtTest>

#include "app/auth_state.h"
#include "core/storage/credential_store.h"
#include "core/storage/credential_store_error.h"
#if defined(Q_OS_LINUX)
#include "core/storage/secret_service.h"
#endif
#include "support/locked_secret_service.h"
#include "support/silent_secret_service.h"
#include "support/task_helpers.h"
#include "support/test_scope.h"

#include <QElapsedTimer>
#include <QProcess>
#include <qt6keychain/keychain.h>

using namespace std::chrono_literals;

class TestCredentialStore : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("KV_IN_PRIVATE_BUS") && !isChild() && !isSilentChild() && !isLockedChild())
            QSKIP("needs the private keyring of scripts/with-keyring.sh");
    }

    void setGetRemove_data()
    {
        QTest::addColumn<QString>("token");
        QTest::newRow("plain") << QStringLiteral("tok_3f9a1c2e7b");
        QTest::newRow("non-ASCII") << QStringLiteral("Grüße-токен-令牌-🔑 “quoted” — end");
        QTest::newRow("blanks kept") << QStringLiteral("  spaced token  ");
    }
    void setGetRemove()
    {
        if (isChild() || isSilentChild() || isLockedChild())
            QSKIP("child run");
        QFETCH(QString, token);
        const CredentialStore store = testCredentialStore();
        awaitTask(store.remove());
        QCOMPARE(awaitTask(store.get()), std::nullopt);

        awaitTask(store.set(token));
        QCOMPARE(awaitTask(store.get()), token);
        QCOMPARE(awaitTask(testCredentialStore().get()), token); // another instance, same entry

        awaitTask(store.set(QStringLiteral("replaced")));
        QCOMPARE(awaitTask(store.get()), QStringLiteral("replaced"));

        awaitTask(store.remove());
        QCOMPARE(awaitTask(store.get()), std::nullopt);
        awaitTask(store.remove()); // removing nothing is fine
    }

    // The program keeps the token under its own entry; a test process only
    // changes the service name, so it never meets the program's or another
    // test's token.
    void programAndTestEntries()
    {
        Scope scope;
        const CredentialStore program = scope.read(credentialStoreProvider);
        QCOMPARE(program.service(), QStringLiteral("Kelvora Desktop"));
        QCOMPARE(program.key(), QStringLiteral("kv_desktop_auth_token"));
        QCOMPARE(program.timeLimit(), 10000ms);

        const CredentialStore test = testCredentialStore();
        QVERIFY(test.service() != program.service());
        QVERIFY(test.service().contains(QString::number(QCoreApplication::applicationPid())));
        QCOMPARE(test.key(), program.key());
        QCOMPARE(test.timeLimit(), program.timeLimit());
        QCOMPARE(makeTestScope()->read(credentialStoreProvider), test);
    }

    void entriesAreSeparateByKey()
    {
        if (isChild() || isSilentChild() || isLockedChild())
            QSKIP("child run");
        const CredentialStore token = testCredentialStore();
        const CredentialStore other(testCredentialService(), QStringLiteral("kv_desktop_other"));
        awaitTask(token.set(QStringLiteral("a")));
        awaitTask(other.remove());
        QCOMPARE(awaitTask(other.get()), std::nullopt);
        QCOMPARE(awaitTask(token.get()), QStringLiteral("a"));
        awaitTask(token.remove());
    }

    // Without a Secret Service every operation fails; nothing is stored in a
    // plain file instead. Runs this program again without a session bus.
    void noBackendIsAnError()
    {
        if (isChild() || isSilentChild() || isLockedChild())
            QSKIP("child run");
        const QTemporaryDir home;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KV_CREDENTIAL_CHILD"), QStringLiteral("1"));
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                   QStringLiteral("unix:path=") + home.filePath(QStringLiteral("no-bus")));
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        QProcess child;
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("childWithoutBackend")});
        QVERIFY(child.waitForFinished(60000));
        const QByteArray output = child.readAllStandardOutput() + child.readAllStandardError();
        QVERIFY2(child.exitCode() == 0, output.constData());
        QVERIFY2(output.contains("PASS   : TestCredentialStore::childWithoutBackend()"),
                 output.constData());

        QDirIterator files(home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY2(!file.readAll().contains("must-not-be-stored"), qPrintable(file.fileName()));
        }
    }

    void childWithoutBackend()
    {
        if (!isChild())
            QSKIP("runs only as the child of noBackendIsAnError");
        const CredentialStore store = testCredentialStore();
        QVERIFY_THROWS_EXCEPTION(CredentialStoreError,
                                 awaitTask(store.set(QStringLiteral("must-not-be-stored"))));
        QVERIFY_THROWS_EXCEPTION(CredentialStoreError, awaitTask(store.get()));
        QVERIFY_THROWS_EXCEPTION(CredentialStoreError, awaitTask(store.remove()));
    }

    // A store that never answers (a locked keyring waiting on a prompt)
    // fails each call with its own error once the time limit has passed.
    // Runs this program again on a bus of its own, where the Secret Service
    // takes every call and answers none.
    void unansweredCallsTimeOut()
    {
        if (isChild() || isSilentChild() || isLockedChild())
            QSKIP("child run");
        QProcessEnvironment env;
        env.insert(QStringLiteral("KV_SILENT_SECRETS_CHILD"), QStringLiteral("1"));
        const ChildRun run = runInPrivateBus(QStringLiteral("childWithSilentStore"), env);
        QVERIFY2(run.finished, run.output.constData());
        QVERIFY2(run.exitCode == 0, run.output.constData());
        QVERIFY2(run.output.contains("PASS   : TestCredentialStore::childWithSilentStore()"),
                 run.output.constData());
    }

    void childWithSilentStore()
    {
        if (!isSilentChild())
            QSKIP("runs only as the child of unansweredCallsTimeOut");
        SilentSecretService service;
        QVERIFY(service.start());
        const CredentialStore store = testCredentialStore(300ms);
        // A call that waits past every limit would hold this child for ever.
        QTimer::singleShot(20000, this, [] { qFatal("a credential store call outlived its time limit"); });

        const auto failsInTime = [&](auto task, const char *operation) {
            QElapsedTimer clock;
            clock.start();
            try {
                awaitTask(std::move(task));
                QFAIL("the call succeeded");
            } catch (const CredentialStoreTimeout &timeout) {
                const QString text = QString::fromStdString(timeout.what());
                QVERIFY2(text.contains(QStringLiteral("time limit of 300 ms")), qPrintable(text));
                QVERIFY2(text.contains(QLatin1String(operation)), qPrintable(text));
                QVERIFY(!text.contains(QStringLiteral("must-not-be-stored")));
            }
            QVERIFY2(clock.elapsed() >= 280 && clock.elapsed() < 3000,
                     qPrintable(QString::number(clock.elapsed())));
        };
        failsInTime(store.get(), "read");
        failsInTime(store.set(QStringLiteral("must-not-be-stored")), "store");
        failsInTime(store.remove(), "remove");
        // It was the silent service that held them up, not a missing one.
        QVERIFY2(!service.calls().isEmpty(), "the store never called the Secret Service");
    }

    // The console speaks to the Secret Service itself wherever QtKeychain
    // would have gone there; KDE sessions keep QtKeychain, whose entries
    // live in the wallet, so nobody is signed out by an update.
    void secretServiceWhereQtKeychainWent_data()
    {
        QTest::addColumn<QString>("currentDesktop");
        QTest::addColumn<QString>("session");
        QTest::addColumn<QString>("kdeFullSession");
        QTest::addColumn<bool>("secretService");
        QTest::newRow("GNOME") << "GNOME" << "gnome" << "" << true;
        QTest::newRow("Ubuntu's GNOME") << "ubuntu:GNOME" << "ubuntu" << "" << true;
        QTest::newRow("XFCE") << "XFCE" << "xfce" << "" << true;
        QTest::newRow("no desktop") << "" << "" << "" << true;
        QTest::newRow("KDE") << "KDE" << "plasma" << "true" << false;
        QTest::newRow("KDE by its session only") << "" << "kde" << "" << false;
        QTest::newRow("KDE by its full session") << "" << "" << "true" << false;
    }
    void secretServiceWhereQtKeychainWent()
    {
#if !defined(Q_OS_LINUX)
        QSKIP("the Secret Service is Linux's");
#else
        QFETCH(QString, currentDesktop);
        QFETCH(QString, session);
        QFETCH(QString, kdeFullSession);
        const QByteArray names[] = {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                                    "GNOME_DESKTOP_SESSION_ID"};
        const QString values[] = {currentDesktop, session, kdeFullSession, QString()};
        QList<std::optional<QByteArray>> saved;
        for (int i = 0; i < 4; ++i) {
            saved << (qEnvironmentVariableIsSet(names[i]) ? std::optional(qgetenv(names[i])) : std::nullopt);
            if (values[i].isEmpty())
                qunsetenv(names[i]);
            else
                qputenv(names[i], values[i].toUtf8());
        }
        const bool preferred = secret_service::isPreferredStore();
        for (int i = 0; i < 4; ++i) {
            if (saved[i])
                qputenv(names[i], *saved[i]);
            else
                qunsetenv(names[i]);
        }
        QTEST(preferred, "secretService");
#endif
    }

    // Entries keep the form the console gave them before it spoke to the
    // Secret Service itself (through QtKeychain and libsecret): a token
    // stored by an earlier console is found, and one stored now is found
    // by it.
    void entriesKeepQtKeychainsForm()
    {
        if (isChild() || isSilentChild() || isLockedChild())
            QSKIP("child run");
        const CredentialStore store = testCredentialStore();
        const QString earlier = QStringLiteral("tök-from-an-earlier-console");
        {
            QKeychain::WritePasswordJob job(store.service());
            job.setAutoDelete(false);
            job.setKey(store.key());
            job.setTextData(earlier);
            QVERIFY2(runs(job), qPrintable(job.errorString()));
        }
        QCOMPARE(awaitTask(store.get()), earlier);

        awaitTask(store.set(QStringLiteral("stored-now")));
        {
            QKeychain::ReadPasswordJob job(store.service());
            job.setAutoDelete(false);
            job.setKey(store.key());
            QVERIFY2(runs(job), qPrintable(job.errorString()));
            QCOMPARE(job.textData(), QStringLiteral("stored-now")); // replaced, not added beside it
        }

        awaitTask(store.remove());
        QKeychain::ReadPasswordJob job(store.service());
        job.setAutoDelete(false);
        job.setKey(store.key());
        runs(job);
        QCOMPARE(job.error(), QKeychain::EntryNotFound);
    }

    // A locked keyring asks the user through its prompt: an unlock reads
    // the entry, a dismissed prompt fails each call at once with words
    // that say so (not as a time-out). Runs this program again on a bus of
    // its own, with a Secret Service whose one entry is locked.
    void lockedKeyringAsksTheUser_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("unlocked") << QStringLiteral("unlock");
        QTest::newRow("dismissed") << QStringLiteral("dismiss");
    }
    void lockedKeyringAsksTheUser()
    {
        if (isChild() || isSilentChild() || isLockedChild())
            QSKIP("child run");
        QFETCH(QString, answer);
        QProcessEnvironment env;
        env.insert(QStringLiteral("KV_LOCKED_SECRETS_CHILD"), answer);
        const ChildRun run = runInPrivateBus(QStringLiteral("childWithLockedStore"), env);
        QVERIFY2(run.finished, run.output.constData());
        QVERIFY2(run.exitCode == 0, run.output.constData());
        QVERIFY2(run.output.contains("PASS   : TestCredentialStore::childWithLockedStore()"),
                 run.output.constData());
    }

    void childWithLockedStore()
    {
        if (!isLockedChild())
            QSKIP("runs only as the child of lockedKeyringAsksTheUser");
        const bool unlock = qgetenv("KV_LOCKED_SECRETS_CHILD") == "unlock";
        LockedSecretService service(unlock ? LockedSecretService::Answer::Unlock
                                           : LockedSecretService::Answer::Dismiss);
        QVERIFY(service.start());
        const CredentialStore store = testCredentialStore(20s);
        if (unlock) {
            QCOMPARE(awaitTask(store.get()), QString::fromLatin1(LockedSecretService::kSecret));
            QVERIFY(service.unlocked());
            QVERIFY2(service.calls().contains(QStringLiteral("Prompt")), qPrintable(service.calls().join(' ')));
            awaitTask(store.remove());
            QVERIFY2(service.calls().contains(QStringLiteral("Delete")), qPrintable(service.calls().join(' ')));
            return;
        }
        const auto refused = [](auto task) {
            QElapsedTimer clock;
            clock.start();
            try {
                awaitTask(std::move(task));
                QFAIL("the call succeeded");
            } catch (const CredentialStoreTimeout &) {
                QFAIL("a dismissed prompt read as a time-out");
            } catch (const CredentialStoreError &error) {
                const QString text = QString::fromStdString(error.what());
                QVERIFY2(text.contains(QStringLiteral("prompt was dismissed")), qPrintable(text));
                QVERIFY(!text.contains(QString::fromLatin1(LockedSecretService::kSecret)));
                QCOMPARE(error.code(), int(QKeychain::AccessDeniedByUser));
            }
            QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
        };
        refused(store.get());
        refused(store.set(QStringLiteral("must-not-be-stored")));
        refused(store.remove());
        QVERIFY(!service.calls().contains(QStringLiteral("GetSecret")));
        QVERIFY(!service.calls().contains(QStringLiteral("CreateItem")));
        QVERIFY(!service.calls().contains(QStringLiteral("Delete")));
    }

private:
    // Runs a QtKeychain job to its end; false when it failed.
    static bool runs(QKeychain::Job &job)
    {
        QSignalSpy finished(&job, &QKeychain::Job::finished);
        job.start();
        if (!finished.wait(20000))
            return false;
        return job.error() == QKeychain::NoError;
    }
    static bool isLockedChild() { return !qEnvironmentVariableIsEmpty("KV_LOCKED_SECRETS_CHILD"); }
    static bool isChild() { return !qEnvironmentVariableIsEmpty("KV_CREDENTIAL_CHILD"); }
    static bool isSilentChild() { return !qEnvironmentVariableIsEmpty("KV_SILENT_SECRETS_CHILD"); }
};

QTEST_GUILESS_MAIN(TestCredentialStore)
#include "tst_credential_store.moc"
