#include <QSignalSpy>
#include <QtTest>

#include "app/app_providers.h"
#include "app/app_router.h"
#include "core/state/scope.h"
#include "core/network/api_client.h"
#include "features/account/sign_in_model.h"
#include "recording_server.h"
#include "repositories/auth_repository.h"
#include "task_helpers.h"

namespace {

QCoro::Task<> logIn(std::shared_ptr<AuthRepository> repository, QString email, QString password)
{
    QCoro::Task<AuthResult> request = repository->login(email, password);
    co_await std::move(request);
}

} // namespace

// The sign-in form's submit against a real HTTP peer on loopback, with the
// account API's login standing in for the whole session sign-in.
class TestSignInFlow : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<RecordingServer> m_server;
    Scope m_scope; // the root scope, for the router

    SignInServices services(const QString &appKey = QStringLiteral("k3y"))
    {
        auto repository = std::make_shared<AuthRepository>(std::make_shared<ApiClient>(appKey, m_server->baseUrl()));
        return {appKey, [repository](QString email, QString password) {
                    return logIn(repository, std::move(email), std::move(password));
                }};
    }
    static QJsonObject okLogin()
    {
        return {{"token", "t0k"}, {"user", QJsonObject{{"email", "ada@example.com"}}}};
    }

private slots:
    void initTestCase()
    {
        m_scope.overrideWith(appEnvProvider, AppEnv{QStringLiteral("http://127.0.0.1:9"), QStringLiteral("k")});
        Scope::setRoot(&m_scope);
    }
    void cleanupTestCase() { Scope::setRoot(nullptr); }

    void init()
    {
        m_server = std::make_unique<RecordingServer>();
        QVERIFY(m_server->isListening());
        rootAppRouter()->go("/signin");
    }

    void successGoesHomeWithTrimmedAddressAndPasswordAsTyped()
    {
        m_server->respondWith(ScriptedResponse::json(200, okLogin()));
        SignInModel model;
        model.setEmail("  ada@example.com ");
        model.setPassword("      ");
        QCoro::Task<> run = model.submitWith(services());
        QVERIFY(model.loading());
        QCOMPARE(model.buttonLabel(), QString("Signing In\u2026"));
        awaitTask(std::move(run));
        QCOMPARE(m_server->lastRequest().jsonBody(),
                 (QJsonObject{{"email", "ada@example.com"}, {"password", "      "}}));
        QCOMPARE(rootAppRouter()->location(), QString("/home"));
        QVERIFY(!model.loading());
        QVERIFY(model.errorText().isEmpty());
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
        awaitTask(model.submitWith(services()));
        QCOMPARE(model.errorText(), message);
        QVERIFY(!model.loading());
        QCOMPARE(model.email(), QString("ada@example.com"));
        QCOMPARE(model.password(), QString("secret1"));
        QCOMPARE(rootAppRouter()->location(), QString("/signin"));

        // The next press clears the line before it validates.
        model.setPassword("");
        awaitTask(model.submitWith(services()));
        QVERIFY(model.errorText().isEmpty());
        QCOMPARE(m_server->requests().size(), 1);
    }

    void aDecodingFailureGetsTheGeneralMessage()
    {
        m_server->respondWith(ScriptedResponse::json(200, QJsonArray{1, 2}));
        SignInModel model;
        model.setEmail("ada@example.com");
        model.setPassword("secret1");
        awaitTask(model.submitWith(services()));
        QCOMPARE(model.errorText(), QString("Sign in failed. Please try again."));
    }

    void unreachableBackend()
    {
        const QString base = QStringLiteral("http://127.0.0.1:%1").arg(unusedLoopbackPort());
        auto repository = std::make_shared<AuthRepository>(std::make_shared<ApiClient>("k3y", base));
        SignInModel model;
        model.setEmail("ada@example.com");
        model.setPassword("secret1");
        awaitTask(model.submitWith({"k3y", [repository](QString e, QString p) { return logIn(repository, e, p); }}));
        QCOMPARE(model.errorText(), QString("Unable to reach the backend. Check server/CORS and try again."));
    }

    void noAppKeySendsNothing()
    {
        SignInModel model;
        model.setEmail("ada@example.com");
        model.setPassword("secret1");
        QSignalSpy loading(&model, &SignInModel::loadingChanged);
        awaitTask(model.submitWith(services("  ")));
        QCOMPARE(model.errorText(),
                 QString("This desktop build is missing APP_SHARED_KEY. Restart with the live app key."));
        QCOMPARE(loading.count(), 0);
        QVERIFY(m_server->requests().isEmpty());
    }

    void invalidFieldsSendNothing()
    {
        SignInModel model;
        model.setEmail("ada@example");
        model.setPassword("secret1");
        awaitTask(model.submitWith(services()));
        QCOMPARE(model.emailMark(), QString("Enter a valid email"));
        QVERIFY(m_server->requests().isEmpty());
    }

    void aSecondPressWhileSigningInDoesNothing()
    {
        m_server->respondWith(ScriptedResponse::json(200, okLogin()));
        SignInModel model;
        model.setEmail("ada@example.com");
        model.setPassword("secret1");
        QCoro::Task<> first = model.submitWith(services());
        awaitTask(model.submitWith(services()));
        awaitTask(std::move(first));
        QCOMPARE(m_server->requests().size(), 1);
    }

    void aClosedScreenDoesNothingAfterSuccess()
    {
        m_server->respondWith(ScriptedResponse::json(200, okLogin()));
        auto *model = new SignInModel;
        model->setEmail("ada@example.com");
        model->setPassword("secret1");
        QCoro::Task<> run = model->submitWith(services());
        delete model;
        awaitTask(std::move(run));
        QCOMPARE(m_server->requests().size(), 1);
        QCOMPARE(rootAppRouter()->location(), QString("/signin"));
    }
};

QTEST_GUILESS_MAIN(TestSignInFlow)
#include "tst_sign_in_flow.moc"
