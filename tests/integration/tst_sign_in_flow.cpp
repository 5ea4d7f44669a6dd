/*
 * Submits SignInModel's form and checks the outcome where it shows: the model's view, the router's
 * location, the stored token and the requests the server recorded. Every test begins with an empty
 * credential store, a new server and a new root scope at "/signin". A test scripts the server's
 * answer before it submits, and start() may be called again to swap the app key or the address.
 * Models belong to the single tests, while the server and scope are shared members that cleanup()
 * takes down in a fixed order.
 */
#include <QSignalSpy>
#include <QtTest>

#include "app/app_providers.h"
#include "app/app_router.h"
#include "app/auth_state.h"
#include "features/account/sign_in_model.h"
#include "recording_server.h"
#include "task_helpers.h"
#include "test_scope.h"

// The sign-in form's submit through the real session (its sign-in, the
// credential store of this process, the preferences file) against a real
// HTTP peer on loopback.
class TestSignInFlow : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<RecordingServer> m_server;
    std::unique_ptr<RootScope> m_scope;

    // A fresh run of the program against the test server.
    void start(const QString &appKey = QStringLiteral("k3y"), QString baseUrl = {})
    {
        // The old scope goes first. Assigning alone would build the new one while the old was
        // still alive, and two root scopes would overlap.
        m_scope.reset();
        // An empty baseUrl stands for the test server, which has to exist by now.
        m_scope = std::make_unique<RootScope>(AppEnv{baseUrl.isEmpty() ? m_server->baseUrl() : baseUrl, appKey});
        // Each test starts on the sign-in page, so a later "/home" can only come from a successful
        // submit.
        rootAppRouter()->go("/signin");
    }
    static QJsonObject okLogin()
    {
        return {{"token", "t0k"}, {"user", QJsonObject{{"email", "ada@example.com"}}}};
    }
    // What the server heard about signing in (not the session's own start).
    QList<RecordedRequest> logins() const
    {
        QList<RecordedRequest> out;
        for (const RecordedRequest &request : m_server->requests()) {
            if (request.path == "/v1/app/auth/login")
                out << request;
        }
        return out;
    }

private slots:
    void initTestCase()
    {
        // Skipping here skips every test in the class. init() and cleanup() remove the stored
        // credential, so they should only run against the private keyring.
        if (qEnvironmentVariableIsEmpty("KV_IN_PRIVATE_BUS"))
            QSKIP("needs the private keyring of scripts/with-keyring.sh");
    }

    void init()
    {
        // Must come before start(), or the new session could begin with a token left by an earlier
        // run.
        awaitTask(testCredentialStore().remove());
        m_server = std::make_unique<RecordingServer>();
        QVERIFY(m_server->isListening());
        start();
    }
    void cleanup()
    {
        // The scope closes while its server still exists, and the store is emptied last, when no
        // session is left to write a token.
        m_scope.reset();
        m_server.reset();
        awaitTask(testCredentialStore().remove());
    }

    void successGoesHomeWithTrimmedAddressAndPasswordAsTyped()
    {
        m_server->respondWith(ScriptedResponse::json(200, okLogin()));
        SignInModel model;
        model.setEmail("  ada@example.com ");
        // A password of nothing but spaces passes validation and is sent unchanged, while the
        // address loses its outer spaces.
        model.setPassword("      ");
        // The call runs up to its first wait before it returns, so the loading state can be
        // checked before the event loop delivers the answer.
        QCoro::Task<> run = model.runSubmit();
        QVERIFY(model.view().form.loading);
        QCOMPARE(model.view().buttonLabel, QString("Signing In\u2026"));
        awaitTask(std::move(run));
        QCOMPARE(logins().size(), 1);
        // The outer parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(logins().constFirst().jsonBody(),
                 (QJsonObject{{"email", "ada@example.com"}, {"password", "      "}}));
        QCOMPARE(rootAppRouter()->location(), QString("/home"));
        // The session is open and its token kept for the next start.
        QVERIFY(m_scope->get()->read(authControllerProvider).value().isAuthenticated());
        QCOMPARE(awaitTask(testCredentialStore().get()), std::optional<QString>("t0k"));
        QVERIFY(!model.view().form.loading);
        QVERIFY(model.view().form.errorText.isEmpty());
    }

    void failuresShowTheFriendlyMessageAndKeepTheForm_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("wrong password") << 401 << QJsonObject{{"detail", "invalid_credentials"}}
                                        << "Invalid email or password";
        QTest::newRow("key rejected") << 403 << QJsonObject{}
                                      << "This desktop build is not authenticated with the live backend. Restart "
                                         "with APP_SHARED_KEY.";
        // This is the general text, which an answer that cannot be decoded gets as well.
        QTest::newRow("server error") << 500 << QJsonObject{} << "Sign in failed. Please try again.";
    }
    void failuresShowTheFriendlyMessageAndKeepTheForm()
    {
        QFETCH(int, status);
        QFETCH(QJsonObject, body);
        QFETCH(QString, message);
        m_server->respondWith(ScriptedResponse::json(status, body));
        SignInModel model;
        model.setEmail("ada@example.com");
        model.setPassword("secret1");
        awaitTask(model.runSubmit());
        QCOMPARE(model.view().form.errorText, message);
        QVERIFY(!model.view().form.loading);
        // Both fields stay filled after a failure, so the user can correct one and press again.
        QCOMPARE(model.view().form.email, QString("ada@example.com"));
        QCOMPARE(model.view().form.password, QString("secret1"));
        QCOMPARE(rootAppRouter()->location(), QString("/signin"));

        // The next press clears the line before it validates.
        model.setPassword("");
        // The empty password stops this submit before it sends anything. The login count stays at
        // 1, so the cleared text cannot come from a second answer.
        awaitTask(model.runSubmit());
        QVERIFY(model.view().form.errorText.isEmpty());
        QCOMPARE(logins().size(), 1);
        QCOMPARE(awaitTask(testCredentialStore().get()), std::nullopt);
    }

    void aDecodingFailureGetsTheGeneralMessage()
    {
        // The status says success but the body is an array where an object is expected, so the
        // failure arises in decoding and not in the transport.
        m_server->respondWith(ScriptedResponse::json(200, QJsonArray{1, 2}));
        SignInModel model;
        model.setEmail("ada@example.com");
        model.setPassword("secret1");
        awaitTask(model.runSubmit());
        QCOMPARE(model.view().form.errorText, QString("Sign in failed. Please try again."));
    }

    void unreachableBackend()
    {
        // Replaces the scope from init() with one that points at a port nobody listens on. The
        // test server keeps running but is not asked.
        start(QStringLiteral("k3y"), QStringLiteral("http://127.0.0.1:%1").arg(unusedLoopbackPort()));
        SignInModel model;
        model.setEmail("ada@example.com");
        model.setPassword("secret1");
        awaitTask(model.runSubmit());
        QCOMPARE(model.view().form.errorText, QString("Unable to reach the backend. Check server/CORS and try again."));
    }

    void noAppKeySendsNothing()
    {
        // A key of only spaces counts as missing.
        start(QStringLiteral("  "));
        SignInModel model;
        model.setEmail("ada@example.com");
        model.setPassword("secret1");
        bool everLoading = false;
        // Collects the flag over every view change. Checking only at the end would miss a short
        // loading phase, since the flag is down again by then.
        connect(&model, &SignInModel::viewChanged, &model, [&] { everLoading |= model.view().form.loading; });
        awaitTask(model.runSubmit());
        QCOMPARE(model.view().form.errorText,
                 QString("This desktop build is missing APP_SHARED_KEY. Restart with the live app key."));
        QVERIFY(!everLoading);
        QVERIFY(logins().isEmpty());
    }

    void invalidFieldsSendNothing()
    {
        SignInModel model;
        // The domain has no dot, which is enough for the address to be refused. The message goes
        // to the field's own mark.
        model.setEmail("ada@example");
        model.setPassword("secret1");
        awaitTask(model.runSubmit());
        QCOMPARE(model.view().form.emailMark, QString("Enter a valid email"));
        QVERIFY(logins().isEmpty());
    }

    void aSecondPressWhileSigningInDoesNothing()
    {
        m_server->respondWith(ScriptedResponse::json(200, okLogin()));
        SignInModel model;
        model.setEmail("ada@example.com");
        model.setPassword("secret1");
        QCoro::Task<> first = model.runSubmit();
        // The second press is awaited while the first still waits for its answer. Awaiting the
        // first one before it would make this an ordinary second sign-in.
        awaitTask(model.runSubmit());
        awaitTask(std::move(first));
        QCOMPARE(logins().size(), 1);
    }

    void aClosedScreenDoesNothingAfterSuccess()
    {
        m_server->respondWith(ScriptedResponse::json(200, okLogin()));
        // Held by a plain pointer so that the model can be deleted while its own submit is
        // suspended.
        auto *model = new SignInModel;
        model->setEmail("ada@example.com");
        model->setPassword("secret1");
        QCoro::Task<> run = model->runSubmit();
        delete model;
        // The task outlives the model and must still run to its end without touching it. The
        // request does reach the server, but the page stays at "/signin" where a live model would
        // have gone to "/home".
        awaitTask(std::move(run));
        QCOMPARE(logins().size(), 1);
        QCOMPARE(rootAppRouter()->location(), QString("/signin"));
    }
};

QTEST_GUILESS_MAIN(TestSignInFlow)
#include "tst_sign_in_flow.moc"
