/*
 * Drives session restore, sign-in and sign-out through the providers of a test scope while a
 * scripted HTTP server plays the back end, then reads the stored token and hub choice back to see
 * what survived. A test seeds the stores and scripts the answer first and builds the scope after
 * that, because the first watch of the auth provider starts the restore. Scope, server and
 * preferences are replaced between tests, so the stores carry nothing over. The case of a silent
 * credential store runs in a second process, marked by an environment variable; there the usual
 * emptying of the credential store is left out.
 */
#include <QtTest>

#include <QTemporaryDir>

#include "app/app_providers.h"
#include "app/auth_state.h"
#include "app/device_state.h"
#include "core/network/api_exception.h"
#include "core/storage/credential_store.h"
#include "core/storage/preferences_store.h"
#include "recording_server.h"
#include "app/providers/repository_providers.h"
#include "silent_secret_service.h"
#include "task_helpers.h"
#include "test_scope.h"

#include <QElapsedTimer>

using namespace std::chrono_literals;

// Lets QTest::addColumn and QFETCH carry a scripted answer as a table value. It has to stand at
// global scope, ahead of the first use in a data function.
Q_DECLARE_METATYPE(ScriptedResponse)

namespace {

// The wrong-typed rows further down spell this key out inside raw JSON, so a change here has to be
// made there too.
const QString kHubKey = QStringLiteral("kv_desktop_selected_device");

// The user object as the server sends it. The default is a QJsonValue and not a string so that a
// test can pass QJsonValue() and get a JSON null, an account without a default hub.
QJsonObject account(const QJsonValue &defaultId, const QJsonArray &devices)
{
    return QJsonObject{{"id", 7}, {"email", "owner@kelvora.example"},
                       {"default_device_id", defaultId}, {"devices", devices}};
}

// True only in the process started through runInPrivateBus() with this variable set. An empty
// value counts as unset.
bool isSilentChild()
{
    return !qEnvironmentVariableIsEmpty("KV_SILENT_SECRETS_CHILD");
}

} // namespace

// The session controller and selected hub against a real HTTP peer, the real
// credential store and a preferences file in a temporary folder.
class TestSessionState : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dataDir;
    std::unique_ptr<RecordingServer> m_server;
    // Null until a test builds it; hub() and restored() use it without a check, so makeScope() has
    // to come first.
    std::unique_ptr<Scope> m_scope;
    // Reaches the credential store directly and not through the scope, so tokens can be put there
    // before a scope exists and read back whatever the session believes.
    const CredentialStore m_credentials = testCredentialStore();

    // An empty baseUrl means the address of the running m_server, which must then still exist;
    // tests that stop the server do so after this call.
    void makeScope(const QString &appKey = QStringLiteral("app-key"), QString baseUrl = {})
    {
        m_scope = makeTestScope(AppEnv{baseUrl.isEmpty() ? m_server->baseUrl() : baseUrl, appKey});
    }
    // Another start of the program: a new scope and the preferences loaded anew.
    void restart(QString baseUrl = {})
    {
        // The scope goes first and its leftovers get time to finish, so that nothing from the old
        // run still works with the preferences when their shared instance is dropped.
        m_scope.reset();
        settleAfterTeardown();
        PreferencesStore::resetInstance();
        makeScope(QStringLiteral("app-key"), baseUrl);
    }
    // Puts raw bytes in place, which allows contents that setString() could not produce. Call it
    // before the preferences are first loaded in a test. A failing QVERIFY here is recorded but
    // leaves only this helper, not the calling test.
    void writePreferencesFile(const QByteArray &json)
    {
        const QString path = PreferencesStore::defaultFilePath();
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(json);
    }
    // nullopt means there is no entry at all; a blank token such as "   " comes back as it was
    // stored, and some tests depend on that difference.
    std::optional<QString> storedToken() { return awaitTask(m_credentials.get()); }
    void storeToken(const QString &token) { awaitTask(m_credentials.set(token)); }
    std::optional<QString> storedHub()
    {
        return awaitTask(PreferencesStore::instance())->getString(kHubKey);
    }
    // The inner wait gets the loaded store, the outer one lasts until the write is done, so the
    // choice is in place before a scope starts.
    void storeHub(const QString &id) { awaitTask(awaitTask(PreferencesStore::instance())->setString(kHubKey, id)); }
    // An empty string stands for no hub here, while storedHub() and selectedDeviceIdProvider give
    // nullopt for the same state.
    QString hub() { return m_scope->read(selectedDeviceProvider); }

    // The subscription is held until the function returns, so the controller stays watched during
    // the wait. After 10 s without a result the caller gets a loading value, and its hasData()
    // check fails.
    AsyncValue<AuthSessionState> restored()
    {
        // Watching starts the restore; wait until it leaves loading.
        auto sub = m_scope->watch(authControllerProvider, [] {});
        // The caller checks what it reads, loading included.
        (void)QTest::qWaitFor([&] { return !m_scope->read(authControllerProvider).isLoading(); }, 10000);
        return m_scope->read(authControllerProvider);
    }

private slots:
    void initTestCase()
    {
        // A skip in initTestCase() skips the whole class. That matters because init() and
        // cleanup() remove the stored token from whatever keyring the session bus offers.
        if (qEnvironmentVariableIsEmpty("KV_IN_PRIVATE_BUS"))
            QSKIP("needs the private keyring of scripts/with-keyring.sh");
    }

    // Runs before each data row as well as each plain test. The new folder is set before the
    // preferences instance is dropped, so the next load looks in the empty folder and not in the
    // previous one.
    void init()
    {
        m_dataDir = std::make_unique<QTemporaryDir>();
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dataDir->path()));
        PreferencesStore::resetInstance();
        // In the child nothing answers for the keyring: the silent service is started only in the
        // test body and replies to no call, so a removal here could only wait.
        if (!isSilentChild())
            awaitTask(m_credentials.remove());
        m_server = std::make_unique<RecordingServer>();
    }

    // The server goes first, so a request still open cannot be answered into a scope that is being
    // taken down. Tests that stopped the server themselves are fine, as resetting an empty pointer
    // does nothing.
    void cleanup()
    {
        m_server.reset();
        m_scope.reset();
        settleAfterTeardown();
        PreferencesStore::resetInstance();
        if (!isSilentChild())
            awaitTask(m_credentials.remove());
    }

    void chooseDeviceForUser_data()
    {
        // The rows fix the order of choice: the stored hub if the account knows it, then the
        // default, then the first listed device, then an empty string. The default need not be
        // listed: with stored "C", default "B" and list {"A"} the answer is "B", and a stored "B"
        // equal to that default is accepted as well.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("defaultId");
        QTest::addColumn<QStringList>("devices");
        QTest::addColumn<QString>("expected");
        QTest::newRow("stored in list") << "B" << "" << QStringList{"A", "B"} << "B";
        QTest::newRow("stored unknown, first") << "C" << "" << QStringList{"A", "B"} << "A";
        QTest::newRow("stored beats default") << "A" << "B" << QStringList{"A"} << "A";
        QTest::newRow("default not in list") << "C" << "B" << QStringList{"A"} << "B";
        QTest::newRow("stored is the default") << "B" << "B" << QStringList{"A"} << "B";
        // Ids are trimmed and blank ones passed over, so " A ", "A" and "" leave the single hub
        // "A".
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
        // An empty cell in the table stands for an account without a default.
        const std::optional<QString> def = defaultId.isEmpty() ? std::nullopt : std::optional(defaultId);
        // The leading :: is needed, since this test method has the same name and would hide the
        // free function.
        QCOMPARE(::chooseDeviceForUser(stored, def, devices), expected);
    }

    void selectedHubIsTrimmedAndPersisted()
    {
        makeScope();
        auto idSub = m_scope->watch(selectedDeviceIdProvider, [] {});
        // The id is trimmed before it is kept, so "  X  " is selected and stored as "X". The call
        // is not awaited, which is why the stored value is polled while the selection is compared
        // at once.
        m_scope->controller(selectedDeviceProvider)->setDevice("  X  ");
        QCOMPARE(hub(), QString("X"));
        QCOMPARE(m_scope->read(selectedDeviceIdProvider), std::optional<QString>("X"));
        QTRY_COMPARE(storedHub(), std::optional<QString>("X"));
        // Blanks trim to nothing, which clears the selection and removes the stored entry instead
        // of storing an empty string.
        m_scope->controller(selectedDeviceProvider)->setDevice("   ");
        QCOMPARE(m_scope->read(selectedDeviceIdProvider), std::nullopt);
        QTRY_COMPARE(storedHub(), std::nullopt);
    }

    void restoreWithAcceptedToken()
    {
        // The padding must be gone from both the session and the header: "  tok-1 " is sent as
        // "Bearer tok-1". The account's default is "A", so ending on "B" shows that the stored hub
        // was used.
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
        // Compared without polling: the token has to be gone by the time the restore leaves
        // loading. The stored hub may follow a little later.
        QCOMPARE(storedToken(), std::nullopt);
        QCOMPARE(hub(), QString());
        QTRY_COMPARE(storedHub(), std::nullopt);
    }

    // Only a server that refuses the token (401, 403) costs the stored
    // session; after anything else the next start restores it.
    void restoreRemovesTokenOnlyWhenRejected_data()
    {
        // The rejected column decides which half of the test runs: true ends after checking that
        // token and hub were removed, false goes on to a second start.
        QTest::addColumn<ScriptedResponse>("answer");
        QTest::addColumn<bool>("serverDown");
        QTest::addColumn<bool>("rejected");
        QTest::newRow("401") << ScriptedResponse::json(401, QJsonObject{{"detail", "session_not_found"}}) << false
                             << true;
        QTest::newRow("403") << ScriptedResponse::json(403, QJsonObject()) << false << true;
        QTest::newRow("503") << ScriptedResponse::json(503, QJsonObject{{"detail", "maintenance"}}) << false << false;
        QTest::newRow("500 without body") << ScriptedResponse::raw(500, QByteArray()) << false << false;
        QTest::newRow("404") << ScriptedResponse::json(404, QJsonObject()) << false << false;
        // Ends through the short limits the test gives its ApiClient, not through anything the
        // server does.
        QTest::newRow("time-out") << ScriptedResponse::neverAnswer() << false << false;
        QTest::newRow("body not an object") << ScriptedResponse::json(200, QJsonArray{1}) << false << false;
        // The answer is only a filler here; serverDown points the client at a port where nothing
        // listens.
        QTest::newRow("unreachable") << ScriptedResponse() << true << false;
    }
    void restoreRemovesTokenOnlyWhenRejected()
    {
        QFETCH(ScriptedResponse, answer);
        QFETCH(bool, serverDown);
        QFETCH(bool, rejected);
        storeToken("tok-1");
        storeHub("B");
        m_server->respondWith(answer);
        // The server itself stays up in the unreachable row, because the second start below needs
        // it. Only the address given to the client leads nowhere.
        const QString baseUrl = serverDown
            ? QStringLiteral("http://127.0.0.1:%1").arg(unusedLoopbackPort())
            : m_server->baseUrl();
        // The repository below has to be replaced before restored() is called, since the first
        // watch builds the controller and sends the request.
        makeScope(QStringLiteral("app-key"), baseUrl);
        // Short limits, so the time-out row ends quickly.
        m_scope->overrideWith(authRepositoryProvider,
                              std::make_shared<AuthRepository>(std::make_shared<ApiClient>(
                                  QStringLiteral("app-key"), baseUrl, QString(), 2000, 300, 1000)));

        const AsyncValue<AuthSessionState> value = restored();

        // A restore that fails ends as signed-out data, not as an error, whatever the cause. A
        // failed sign-in differs: it leaves the provider in error.
        QVERIFY(value.hasData());
        QVERIFY(!value.value().isAuthenticated()); // sign-in shows, as before
        // Selection and stored choice part here: without a session no hub is selected, yet in the
        // rows that keep the token "B" must stay stored.
        QCOMPARE(hub(), QString());
        if (rejected) {
            QCOMPARE(storedToken(), std::nullopt);
            QTRY_COMPARE(storedHub(), std::nullopt);
            return;
        }
        QCOMPARE(storedToken(), std::optional<QString>("tok-1"));
        QTest::qWait(50); // a removal of the hub would have been written by now
        QCOMPARE(storedHub(), std::optional<QString>("B"));

        // The next start, with the server well again, restores the session.
        m_server->respondWith(ScriptedResponse::json(200, QJsonObject{{"user", account("A", {"A", "B"})}}));
        // Called without an address, so the new scope talks to m_server even in the unreachable
        // row, and the repository with the short limits is gone along with the old scope.
        restart();
        const AsyncValue<AuthSessionState> again = restored();
        QVERIFY(again.hasData());
        QVERIFY(again.value().isAuthenticated());
        QCOMPARE(again.value().token, std::optional<QString>("tok-1"));
        // "B" can only come from the stored choice, as the account's default is "A".
        QCOMPARE(hub(), QString("B"));
    }

    void overtakenRestoreKeepsTheNewerSession()
    {
        // The stored token is refused, but only after the user has signed in
        // anew: the new token and session must survive the late answer.
        storeToken("old-token");
        // Only /auth/me is held back, by 500 ms; the sign-in request is answered at once and so
        // overtakes it.
        m_server->setHandler([](const RecordedRequest &request) {
            if (request.path.endsWith("/auth/me"))
                return ScriptedResponse::json(401, QJsonObject{{"detail", "session_not_found"}}).after(500);
            return ScriptedResponse::json(
                200, QJsonObject{{"token", "new-token"}, {"user", account("B", {"A", "B"})}});
        });
        makeScope();
        auto sub = m_scope->watch(authControllerProvider, [] {});
        // Signing in before this request is out would leave no restore to overtake.
        QTRY_COMPARE(m_server->requests().size(), 1); // the restore waits for /auth/me

        const AuthSessionState session =
            awaitTask(m_scope->controller(authControllerProvider)->signIn("owner@kelvora.example", "pw"));
        QVERIFY(session.isAuthenticated());
        // No pending answers means the 401 has left the server. What the client does with it
        // should change nothing, so there is no state to poll for, and a fixed wait follows.
        QTRY_COMPARE_WITH_TIMEOUT(m_server->pendingAnswers(), 0, 3000);
        QTest::qWait(200); // the restore has handled its 401

        // Had the late 401 been applied to the newer session, the token would be removed and the
        // hub cleared, as in restoreWithRejectedToken().
        QCOMPARE(storedToken(), std::optional<QString>("new-token"));
        const AsyncValue<AuthSessionState> value = m_scope->read(authControllerProvider);
        QVERIFY(value.hasData());
        QCOMPARE(value.value().token, std::optional<QString>("new-token"));
        QCOMPARE(hub(), QString("B"));
        QCOMPARE(storedHub(), std::optional<QString>("B"));
    }

    // A stored hub choice of the wrong type counts as none: the session is
    // restored and the choice made for the account replaces it. A setting of
    // the wrong type beside it plays no part in the restore.
    void wrongTypedStoredHubDoesNotCostTheSession_data()
    {
        // The preferences are raw JSON because a value of the wrong type cannot be written through
        // setString().
        QTest::addColumn<QByteArray>("preferences");
        QTest::addColumn<QJsonArray>("devices");
        QTest::addColumn<QString>("expectedHub");
        // With 42 ignored and no default in the account, the choice falls to the first device,
        // "A", which then replaces the number in the store.
        QTest::newRow("number") << QByteArray(R"({"kv_desktop_selected_device": 42})")
                                << QJsonArray{"A", "B"} << "A";
        QTest::newRow("list") << QByteArray(R"({"kv_desktop_selected_device": ["B"]})")
                              << QJsonArray{"A", "B"} << "A";
        // Nothing can be chosen here, so the selection is empty and the stored object is expected
        // to go, not to stay behind.
        QTest::newRow("object, account without hubs")
            << QByteArray(R"({"kv_desktop_selected_device": {"id": "B"}})") << QJsonArray{} << "";
        QTest::newRow("wrong-typed setting beside a good choice")
            << QByteArray(R"({"kv_desktop_selected_device": "B", "kv_desktop_polling_seconds": "fast"})")
            << QJsonArray{"A", "B"} << "B";
    }
    void wrongTypedStoredHubDoesNotCostTheSession()
    {
        QFETCH(QByteArray, preferences);
        QFETCH(QJsonArray, devices);
        QFETCH(QString, expectedHub);
        // Has to precede makeScope(): init() dropped the loaded preferences, and the next load
        // reads this file.
        writePreferencesFile(preferences);
        storeToken("tok-1");
        // A null default keeps it out of the choice, so the expected hub comes from the stored
        // value or from the device list.
        m_server->respondWith(ScriptedResponse::json(200, QJsonObject{{"user", account(QJsonValue(), devices)}}));
        makeScope();

        const AsyncValue<AuthSessionState> value = restored();

        QVERIFY(value.hasData());
        QVERIFY(value.value().isAuthenticated());
        QCOMPARE(storedToken(), std::optional<QString>("tok-1"));
        QCOMPARE(hub(), expectedHub);
        QTRY_COMPARE(storedHub(), expectedHub.isEmpty() ? std::nullopt : std::optional(expectedHub));
    }

    void restoreWithoutUsableToken_data()
    {
        QTest::addColumn<QString>("appKey");
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("tokenKept");
        // Both rows end signed out without asking the server, but differ in the store: a blank
        // token stays as "   ", while a usable token goes when the app key is blank.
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
        // Without both a token and an app key the restore is decided locally.
        QCOMPARE(m_server->requests().size(), 0);
        QCOMPARE(storedToken(), tokenKept ? std::optional(token) : std::nullopt);
    }

    void signInStoresTokenAndChoosesHubBeforePublishing()
    {
        makeScope();
        // The result does not matter. The restore of the empty store has to be over before the
        // listener below is attached and the sign-in starts.
        restored();
        m_server->respondWith(ScriptedResponse::json(
            200, QJsonObject{{"token", "tok-2"}, {"user", account("B", {"A", "B"})}}));

        // Filled at the moment the listener sees the open session. If the session were published
        // before the hub was chosen, this would not be "B". Declared ahead of the subscription
        // whose callback writes to it, so it outlives that callback.
        QString hubWhenPublished;
        auto sub = m_scope->watch(authControllerProvider, [&](const AsyncValue<AuthSessionState> &v) {
            if (v.hasData() && v.value().isAuthenticated())
                hubWhenPublished = m_scope->read(selectedDeviceProvider);
        });
        // Kept to show that a changed token yields another repository object, not the same one
        // altered.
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
        // The reply is of no interest; the call is made to see which token its request carries.
        awaitTask(after->fetchSummary("B"));
        QCOMPARE(m_server->lastRequest().header("Authorization"), QByteArray("Bearer tok-2"));
    }

    void signInFailureLeavesStoresUntouched_data()
    {
        // The first row's code is the server's own detail text. The other two come with status 200
        // and no usable token, so "missing_token" has to be raised on the client side.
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
        // A recognisable choice that is in none of the accounts, so any hub chosen by the failing
        // sign-in would show.
        m_scope->controller(selectedDeviceProvider)->setDevice("Z");
        m_server->respondWith(ScriptedResponse::json(status, body));

        auto signIn = m_scope->controller(authControllerProvider)->signIn("owner@kelvora.example", "pw");
        try {
            awaitTask(std::move(signIn));
            // QFAIL records the failure and returns; it throws nothing that the catch below would
            // take for the expected exception.
            QFAIL("sign-in should fail");
        } catch (const ApiException &e) {
            QCOMPARE(e.message(), code);
        }
        const AsyncValue<AuthSessionState> value = m_scope->read(authControllerProvider);
        // The failure reaches the caller as an exception and also stays readable in the provider,
        // with the same code in its text.
        QVERIFY(value.hasError());
        QVERIFY(value.errorText().contains(code));
        // A 401 on sign-in judges the password, not the stored token, so unlike in a restore
        // nothing is removed.
        QCOMPARE(storedToken(), std::optional<QString>("   "));
        QCOMPARE(hub(), QString("Z"));
    }

    void logoutWhileSignedOutSendsNothing()
    {
        storeToken("  ");
        makeScope();
        restored();
        m_scope->controller(selectedDeviceProvider)->setDevice("A");
        // There is no session to report to the server, yet the local part still runs: the blank
        // token the restore had kept is removed and the hub cleared.
        awaitTask(m_scope->controller(authControllerProvider)->logout());
        QCOMPARE(m_server->requests().size(), 0);
        QCOMPARE(storedToken(), std::nullopt);
        QCOMPARE(hub(), QString());
    }

    // The token leaves the store and the session closes before the server
    // hears of it; logout() does not wait for the server at all.
    void signOutIsLocalFirstAndQuick_data()
    {
        QTest::addColumn<ScriptedResponse>("answer");
        QTest::addColumn<bool>("serverDown");
        QTest::newRow("server never answers") << ScriptedResponse::neverAnswer() << false;
        // The 3 s delay lies above the 2.5 s the test allows, so a logout that waited for this
        // answer would fail.
        QTest::newRow("server slow, then fine") << ScriptedResponse::json(200, QJsonObject()).after(3000) << false;
        QTest::newRow("server error") << ScriptedResponse::json(500, QJsonObject()) << false;
        QTest::newRow("server down") << ScriptedResponse() << true;
    }
    void signOutIsLocalFirstAndQuick()
    {
        QFETCH(ScriptedResponse, answer);
        QFETCH(bool, serverDown);
        storeToken("tok-3");
        m_server->respondWith(ScriptedResponse::json(200, QJsonObject{{"user", account("A", {"A"})}}));
        makeScope();
        QVERIFY(restored().value().isAuthenticated());
        // Three states: empty until the logout request arrives, then whether the session was
        // already closed at that moment.
        std::optional<bool> signedOutWhenServerHeard;
        // Installed after the restore, because it gives the row's answer to every path, /auth/me
        // included.
        m_server->setHandler([&](const RecordedRequest &request) {
            if (request.path.endsWith("/auth/logout"))
                signedOutWhenServerHeard = !m_scope->read(authControllerProvider).value().isAuthenticated();
            return answer;
        });
        if (serverDown)
            m_server.reset();
        QElapsedTimer clock;
        clock.start();

        awaitTask(m_scope->controller(authControllerProvider)->logout());

        // Under the slow server's 3 s, with room for a busy machine.
        QVERIFY2(clock.elapsed() < 2500, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!m_scope->read(authControllerProvider).value().isAuthenticated());
        QCOMPARE(storedToken(), std::nullopt);
        QCOMPARE(hub(), QString());
        // The server object is gone in this row, so the checks below, which read its requests,
        // cannot run.
        if (serverDown)
            return;
        QTRY_VERIFY(signedOutWhenServerHeard.has_value()); // still told, best effort
        QVERIFY(*signedOutWhenServerHeard);
        QCOMPARE(m_server->lastRequest().header("Authorization"), QByteArray("Bearer tok-3"));
    }

    void logoutWithServerDownStillSignsOut()
    {
        storeToken("tok-3");
        m_server->respondWith(ScriptedResponse::json(200, QJsonObject{{"user", account("A", {"A"})}}));
        makeScope();
        QVERIFY(restored().value().isAuthenticated());
        m_server.reset(); // nothing listens any more
        awaitTask(m_scope->controller(authControllerProvider)->logout());
        // An unreachable server must not turn the sign-out into an error; the provider holds plain
        // signed-out data.
        const AsyncValue<AuthSessionState> value = m_scope->read(authControllerProvider);
        QVERIFY(value.hasData());
        QVERIFY(!value.value().isAuthenticated());
        QCOMPARE(storedToken(), std::nullopt);
        QCOMPARE(hub(), QString());
    }

    // A credential store that never answers holds up the start no longer
    // than its time limit; the program then starts signed out, as when the
    // server cannot be reached. Runs this program again on a bus of its own
    // whose Secret Service takes every call and answers none.
    void restoreWithSilentCredentialStoreStartsSignedOut()
    {
        // Keeps the child from starting a child of its own.
        if (isSilentChild())
            QSKIP("child run");
        QProcessEnvironment env;
        env.insert(QStringLiteral("KV_SILENT_SECRETS_CHILD"), QStringLiteral("1"));
        const ChildRun run = runInPrivateBus(QStringLiteral("childRestoreWithSilentStore"), env);
        QVERIFY2(run.finished, run.output.constData());
        QVERIFY2(run.exitCode == 0, run.output.constData());
        // A skipped test also exits with 0, so the exit code alone does not show that the child
        // ran its body. The PASS line does.
        QVERIFY2(run.output.contains("PASS   : TestSessionState::childRestoreWithSilentStore()"),
                 run.output.constData());
    }

    void childRestoreWithSilentStore()
    {
        if (!isSilentChild())
            QSKIP("runs only as the child of restoreWithSilentCredentialStoreStartsSignedOut");
        SilentSecretService service;
        // Must be on the bus before the scope first asks for the token.
        QVERIFY(service.start());
        storeHub("B");
        // Built by hand instead of through makeScope(), to give the credential store a limit of
        // 300 ms.
        m_scope = std::make_unique<Scope>();
        m_scope->overrideWith(appEnvProvider, AppEnv{m_server->baseUrl(), QStringLiteral("app-key")});
        m_scope->overrideWith(credentialStoreProvider, testCredentialStore(300ms));
        QElapsedTimer clock;
        clock.start();

        const AsyncValue<AuthSessionState> value = restored();

        // Well above the 300 ms limit but under the 10 s that restored() would wait, so a store
        // without a working limit fails here.
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(value.hasData());
        QVERIFY(!value.value().isAuthenticated());
        QVERIFY(!service.calls().isEmpty()); // the store was asked, and stayed silent
        QCOMPARE(m_server->requests().size(), 0);
        // Nothing is expected to change, so polling would pass at once; the pause gives an
        // unwanted removal time to show.
        QTest::qWait(50);
        QCOMPARE(storedHub(), std::optional<QString>("B")); // left for the next start
    }
};

// No display is needed, only the event loop that sockets, timers and D-Bus calls run on.
QTEST_GUILESS_MAIN(TestSessionState)
#include "tst_session_state.moc"
