#include <QtTest>

#include <QTemporaryDir>

#include "app/app_providers.h"
#include "app/auth_state.h"
#include "app/device_state.h"
#include "core/network/api_exception.h"
#include "core/storage/credential_store.h"
#include "core/storage/preferences_store.h"
#include "recording_server.h"
#include "repositories/repository_providers.h"
#include "task_helpers.h"

namespace {

const QString kHubKey = QStringLiteral("kv_desktop_selected_device");

QJsonObject account(const QJsonValue &defaultId, const QJsonArray &devices)
{
    return QJsonObject{{"id", 7}, {"email", "owner@kelvora.example"},
                       {"default_device_id", defaultId}, {"devices", devices}};
}

} // namespace

// The session controller and selected hub against a real HTTP peer, the real
// credential store and a preferences file in a temporary folder.
class TestSessionState : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dataDir;
    std::unique_ptr<RecordingServer> m_server;
    std::unique_ptr<Scope> m_scope;
    CredentialStore m_credentials;

    void makeScope(const QString &appKey = QStringLiteral("app-key"), QString baseUrl = {})
    {
        m_scope = std::make_unique<Scope>();
        m_scope->overrideWith(appEnvProvider,
                              AppEnv{baseUrl.isEmpty() ? m_server->baseUrl() : baseUrl, appKey});
    }
    std::optional<QString> storedToken() { return awaitTask(m_credentials.get()); }
    void storeToken(const QString &token) { awaitTask(m_credentials.set(token)); }
    std::optional<QString> storedHub()
    {
        return awaitTask(PreferencesStore::instance())->getString(kHubKey);
    }
    void storeHub(const QString &id) { awaitTask(awaitTask(PreferencesStore::instance())->setString(kHubKey, id)); }
    QString hub() { return m_scope->read(selectedDeviceProvider); }

    AsyncValue<AuthSessionState> restored()
    {
        // Watching starts the restore; wait until it leaves loading.
        auto sub = m_scope->watch(authControllerProvider, [] {});
        QTest::qWaitFor([&] { return !m_scope->read(authControllerProvider).isLoading(); }, 10000);
        return m_scope->read(authControllerProvider);
    }

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("KV_IN_PRIVATE_BUS"))
            QSKIP("needs the private keyring of scripts/with-keyring.sh");
    }

    void init()
    {
        m_dataDir = std::make_unique<QTemporaryDir>();
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dataDir->path()));
        PreferencesStore::resetInstance();
        awaitTask(m_credentials.remove());
        m_server = std::make_unique<RecordingServer>();
    }

    void cleanup()
    {
        m_scope.reset();
        PreferencesStore::resetInstance();
        awaitTask(m_credentials.remove());
    }

    void chooseDeviceForUser_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("defaultId");
        QTest::addColumn<QStringList>("devices");
        QTest::addColumn<QString>("expected");
        QTest::newRow("stored in list") << "B" << "" << QStringList{"A", "B"} << "B";
        QTest::newRow("stored unknown, first") << "C" << "" << QStringList{"A", "B"} << "A";
        QTest::newRow("stored beats default") << "A" << "B" << QStringList{"A"} << "A";
        QTest::newRow("default not in list") << "C" << "B" << QStringList{"A"} << "B";
        QTest::newRow("stored is the default") << "B" << "B" << QStringList{"A"} << "B";
        QTest::newRow("blanks and duplicates") << "" << "" << QStringList{" A ", "A", ""} << "A";
        QTest::newRow("stored trimmed") << " B " << "" << QStringList{"A", "B"} << "B";
        QTest::newRow("nothing") << "X" << "" << QStringList{} << "";
    }
    void chooseDeviceForUser()
    {
        QFETCH(QString, stored);
        QFETCH(QString, defaultId);
        QFETCH(QStringList, devices);
        QFETCH(QString, expected);
        const std::optional<QString> def = defaultId.isEmpty() ? std::nullopt : std::optional(defaultId);
        QCOMPARE(::chooseDeviceForUser(stored, def, devices), expected);
    }

    void selectedHubIsTrimmedAndPersisted()
    {
        makeScope();
        auto idSub = m_scope->watch(selectedDeviceIdProvider, [] {});
        m_scope->controller(selectedDeviceProvider)->setDevice("  X  ");
        QCOMPARE(hub(), QString("X"));
        QCOMPARE(m_scope->read(selectedDeviceIdProvider), std::optional<QString>("X"));
        QTRY_COMPARE(storedHub(), std::optional<QString>("X"));
        m_scope->controller(selectedDeviceProvider)->setDevice("   ");
        QCOMPARE(m_scope->read(selectedDeviceIdProvider), std::nullopt);
        QTRY_COMPARE(storedHub(), std::nullopt);
    }

    void restoreWithAcceptedToken()
    {
        storeToken("  tok-1 ");
        storeHub("B");
        m_server->respondWith(ScriptedResponse::json(200, QJsonObject{{"user", account("A", {"A", "B"})}}));
        makeScope();
        const AsyncValue<AuthSessionState> value = restored();
        QVERIFY(value.hasData());
        QVERIFY(value.value().isAuthenticated());
        QCOMPARE(value.value().token, std::optional<QString>("tok-1"));
        QCOMPARE(m_server->lastRequest().header("Authorization"), QByteArray("Bearer tok-1"));
        QCOMPARE(hub(), QString("B"));
    }

    void restoreWithRejectedToken()
    {
        storeToken("old");
        storeHub("A");
        m_server->respondWith(ScriptedResponse::json(401, QJsonObject{{"detail", "session_not_found"}}));
        makeScope();
        const AsyncValue<AuthSessionState> value = restored();
        QVERIFY(value.hasData());
        QVERIFY(!value.value().isAuthenticated());
        QCOMPARE(storedToken(), std::nullopt);
        QCOMPARE(hub(), QString());
        QTRY_COMPARE(storedHub(), std::nullopt);
    }

    void restoreWithoutUsableToken_data()
    {
        QTest::addColumn<QString>("appKey");
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("tokenKept");
        QTest::newRow("blank token is kept") << "app-key" << "   " << true;
        QTest::newRow("no app key removes the token") << "  " << "tok" << false;
    }
    void restoreWithoutUsableToken()
    {
        QFETCH(QString, appKey);
        QFETCH(QString, token);
        QFETCH(bool, tokenKept);
        storeToken(token);
        makeScope(appKey);
        const AsyncValue<AuthSessionState> value = restored();
        QVERIFY(value.hasData());
        QVERIFY(!value.value().isAuthenticated());
        QCOMPARE(m_server->requests().size(), 0);
        QCOMPARE(storedToken(), tokenKept ? std::optional(token) : std::nullopt);
    }

    void signInStoresTokenAndChoosesHubBeforePublishing()
    {
        makeScope();
        restored();
        m_server->respondWith(ScriptedResponse::json(
            200, QJsonObject{{"token", "tok-2"}, {"user", account("B", {"A", "B"})}}));

        QString hubWhenPublished;
        auto sub = m_scope->watch(authControllerProvider, [&](const AsyncValue<AuthSessionState> &v) {
            if (v.hasData() && v.value().isAuthenticated())
                hubWhenPublished = m_scope->read(selectedDeviceProvider);
        });
        const auto before = m_scope->read(deviceRepositoryProvider);
        const AuthSessionState session =
            awaitTask(m_scope->controller(authControllerProvider)->signIn("owner@kelvora.example", "pw"));
        QVERIFY(session.isAuthenticated());
        QCOMPARE(hubWhenPublished, QString("B"));
        QCOMPARE(storedToken(), std::optional<QString>("tok-2"));
        QCOMPARE(m_server->lastRequest().jsonBody(),
                 (QJsonObject{{"email", "owner@kelvora.example"}, {"password", "pw"}}));

        // The device API follows the session's token.
        const auto after = m_scope->read(deviceRepositoryProvider);
        QVERIFY(before != after);
        m_server->respondWith(ScriptedResponse::json(200, QJsonObject{}));
        awaitTask(after->fetchSummary("B"));
        QCOMPARE(m_server->lastRequest().header("Authorization"), QByteArray("Bearer tok-2"));
    }

    void signInFailureLeavesStoresUntouched_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QString>("code");
        QTest::newRow("wrong password") << 401 << QJsonObject{{"detail", "invalid_credentials"}}
                                        << "invalid_credentials";
        QTest::newRow("no token in the answer") << 200 << QJsonObject{{"user", account("A", {"A"})}}
                                                << "missing_token";
        QTest::newRow("blank token") << 200 << QJsonObject{{"token", "  "}, {"user", account("A", {"A"})}}
                                     << "missing_token";
    }
    void signInFailureLeavesStoresUntouched()
    {
        QFETCH(int, status);
        QFETCH(QJsonObject, body);
        QFETCH(QString, code);
        storeToken("   "); // blank: restore starts signed out and keeps it
        makeScope();
        restored();
        m_scope->controller(selectedDeviceProvider)->setDevice("Z");
        m_server->respondWith(ScriptedResponse::json(status, body));

        auto signIn = m_scope->controller(authControllerProvider)->signIn("owner@kelvora.example", "pw");
        try {
            awaitTask(std::move(signIn));
            QFAIL("sign-in should fail");
        } catch (const ApiException &e) {
            QCOMPARE(e.message(), code);
        }
        const AsyncValue<AuthSessionState> value = m_scope->read(authControllerProvider);
        QVERIFY(value.hasError());
        QVERIFY(value.errorText().contains(code));
        QCOMPARE(storedToken(), std::optional<QString>("   "));
        QCOMPARE(hub(), QString("Z"));
    }

    void logoutWhileSignedOutSendsNothing()
    {
        storeToken("  ");
        makeScope();
        restored();
        m_scope->controller(selectedDeviceProvider)->setDevice("A");
        awaitTask(m_scope->controller(authControllerProvider)->logout());
        QCOMPARE(m_server->requests().size(), 0);
        QCOMPARE(storedToken(), std::nullopt);
        QCOMPARE(hub(), QString());
    }

    void logoutWithServerDownStillSignsOut()
    {
        storeToken("tok-3");
        m_server->respondWith(ScriptedResponse::json(200, QJsonObject{{"user", account("A", {"A"})}}));
        makeScope();
        QVERIFY(restored().value().isAuthenticated());
        m_server.reset(); // nothing listens any more
        awaitTask(m_scope->controller(authControllerProvider)->logout());
        const AsyncValue<AuthSessionState> value = m_scope->read(authControllerProvider);
        QVERIFY(value.hasData());
        QVERIFY(!value.value().isAuthenticated());
        QCOMPARE(storedToken(), std::nullopt);
        QCOMPARE(hub(), QString());
    }
};

QTEST_GUILESS_MAIN(TestSessionState)
#include "tst_session_state.moc"
