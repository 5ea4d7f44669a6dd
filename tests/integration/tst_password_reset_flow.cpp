/*
 * Drives a PasswordResetModel through its e-mail step and its token step while an HTTP server on
 * loopback records what is sent. A test scripts the server's answer or leaves the default, opens
 * the model in one of the two modes, fills in the fields, awaits the returned task, and then
 * compares the recorded requests with the model's view. The server is created before the scope,
 * because the scope's AppEnv takes its base URL from it. Tests that need another key or address
 * call start() again before they construct a model.
 */
#include <QtTest>

#include "features/account/password_reset_model.h"
#include "recording_server.h"
#include "task_helpers.h"
#include "test_scope.h"

// The reset card's two actions against a real HTTP peer on loopback.
class TestPasswordResetFlow : public QObject
{
    Q_OBJECT
private:
    // Declared before the scope: members are destroyed in reverse order, so the scope still goes
    // before the server it points at.
    std::unique_ptr<RecordingServer> m_server;
    std::unique_ptr<RootScope> m_scope;

    // A fresh run of the program against the test server.
    void start(const QString &appKey = QStringLiteral("k3y"), QString baseUrl = {})
    {
        // Dropped before the new one is made; a plain assignment would construct the second
        // RootScope while the first is still alive.
        m_scope.reset();
        m_scope = std::make_unique<RootScope>(AppEnv{baseUrl.isEmpty() ? m_server->baseUrl() : baseUrl, appKey});
    }
    static void openAt(PasswordResetModel &model, bool tokenMode, const QString &token = {})
    {
        // Mode and token are both set before applyArguments() runs, so that one call sees them
        // together.
        model.setStartInTokenMode(tokenMode);
        model.setTokenArgument(token);
        model.applyArguments();
    }

private slots:
    void init()
    {
        m_server = std::make_unique<RecordingServer>();
        // A failed check in init() makes Qt Test skip the test function, so no test runs against a
        // server that is not listening.
        QVERIFY(m_server->isListening());
        start();
    }
    void cleanup()
    {
        // The scope was built on the server's address, so it goes first.
        m_scope.reset();
        m_server.reset();
    }

    void requestEmailSendsTheTrimmedAddressAndSwitchesToTokenMode()
    {
        m_server->respondWith(ScriptedResponse::json(200, QJsonObject{{"ok", true}}));
        PasswordResetModel model;
        openAt(model, false);
        // The blanks are deliberate: the request must carry the trimmed address while the form
        // keeps the text as typed.
        model.setEmail("  ada@example.com ");
        // The task is held, not awaited, so that the busy state can be checked between the press
        // and the answer.
        QCoro::Task<> run = model.requestEmail();
        QVERIFY(model.view().form.busy);
        QCOMPARE(model.view().buttonLabel, QString("Working..."));
        awaitTask(std::move(run));

        QCOMPARE(m_server->requests().size(), 1);
        const RecordedRequest request = m_server->lastRequest();
        QCOMPARE(request.path, QByteArray("/v1/app/auth/password/forgot"));
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(request.jsonBody(), (QJsonObject{{"email", "ada@example.com"}}));
        QVERIFY(model.view().form.tokenMode);
        QCOMPARE(model.view().form.notice, QString("If that account exists, a Kelvora reset email is on its way."));
        QVERIFY(model.view().form.error.isEmpty());
        QVERIFY(!model.view().form.busy);
        QCOMPARE(model.view().buttonLabel, QString("Change Password"));

        // Back to the e-mail form: the notice goes, the address stays.
        model.switchMode();
        QVERIFY(!model.view().form.tokenMode);
        QVERIFY(model.view().form.notice.isEmpty());
        QCOMPARE(model.view().form.email, QString("  ada@example.com "));
    }

    void failedRequestsShowTheFriendlyMessage_data()
    {
        QTest::addColumn<bool>("tokenMode");
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonValue>("body");
        QTest::addColumn<QString>("message");
        // A null body makes the test answer with an empty raw body, so the message has to come
        // from the status alone.
        QTest::newRow("forgot: endpoint missing")
            << false << 404 << QJsonValue() << "The live backend has not been updated with password reset yet.";
        QTest::newRow("forgot: address refused")
            << false << 422 << QJsonValue(QJsonObject{{"detail", "valid_email_required"}}) << "Enter a valid email";
        QTest::newRow("forgot: key rejected")
            << false << 403 << QJsonValue()
            << "This build is not authenticated with the live backend. Restart with APP_SHARED_KEY.";
        QTest::newRow("reset: expired token")
            << true << 400 << QJsonValue(QJsonObject{{"detail", "invalid_or_expired_reset_token"}})
            << "That reset link has expired. Request a fresh email.";
        // Here detail is a list and the code sits in its msg entry, one level deeper than in the
        // row above.
        QTest::newRow("reset: detail list")
            << true << 422
            << QJsonValue(QJsonObject{{"detail", QJsonArray{QJsonObject{{"msg", "password_min_length"}}}}})
            << "Password must be at least 8 characters";
        QTest::newRow("reset: server error")
            << true << 500 << QJsonValue() << "Password reset failed. Please try again.";
    }
    void failedRequestsShowTheFriendlyMessage()
    {
        QFETCH(bool, tokenMode);
        QFETCH(int, status);
        QFETCH(QJsonValue, body);
        QFETCH(QString, message);
        m_server->respondWith(body.isUndefined() || body.isNull() ? ScriptedResponse::raw(status, "")
                                                                  : ScriptedResponse::json(status, body));
        PasswordResetModel model;
        openAt(model, tokenMode, tokenMode ? "tok" : "");
        model.setEmail("ada@example.com");
        // Filled in for both modes: the reset needs two equal passwords of eight characters to get
        // past the local checks, and the last check below wants them kept after a failure.
        model.setNewPassword("12345678");
        model.setConfirmPassword("12345678");
        awaitTask(tokenMode ? model.resetPassword() : model.requestEmail());
        // Exactly one request shows that the local checks let it through and that the failure was
        // not retried.
        QCOMPARE(m_server->requests().size(), 1);
        QCOMPARE(model.view().form.error, message);
        QVERIFY(model.view().form.notice.isEmpty());
        QVERIFY(!model.view().form.busy);
        QVERIFY(!model.view().form.completed);
        QCOMPARE(model.view().form.tokenMode, tokenMode);
        QCOMPARE(model.view().form.newPassword, QString("12345678"));
    }

    void unreachableBackend()
    {
        // Only the scope is rebuilt. The request meets a port without a listener, so there is no
        // HTTP status to build a message from.
        start(QStringLiteral("k3y"), QStringLiteral("http://127.0.0.1:%1").arg(unusedLoopbackPort()));
        PasswordResetModel model;
        openAt(model, false);
        model.setEmail("ada@example.com");
        awaitTask(model.requestEmail());
        QCOMPARE(model.view().form.error, QString("Unable to reach the backend. Check the server and try again."));
    }

    void checksStopBeforeAnythingIsSent_data()
    {
        QTest::addColumn<bool>("tokenMode");
        QTest::addColumn<QString>("appKey");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QString>("message");
        const QString noKey = "This build is missing APP_SHARED_KEY. Restart with the live app key.";
        // The key is a single blank and the address is empty, so two checks could fail. Expecting
        // the key message fixes their order and shows that a blank key counts as missing.
        QTest::newRow("forgot: no key before a bad address") << false << " " << "" << "" << "" << "" << noKey;
        QTest::newRow("forgot: no address") << false << "k" << "  " << "" << "" << "" << "Email is required";
        QTest::newRow("forgot: bad address") << false << "k" << "ada@example" << "" << "" << ""
            << "Enter a valid email";
        QTest::newRow("reset: no key") << true << "" << "" << "tok" << "12345678" << "12345678" << noKey;
        QTest::newRow("reset: no token") << true << "k" << "" << "" << "12345678" << "12345678"
            << "Reset token is required";
        // Both entries match, so only the length can fail: seven is refused, while the eight
        // characters of the next row get as far as the comparison.
        QTest::newRow("reset: seven") << true << "k" << "" << "tok" << "1234567" << "1234567"
            << "Password must be at least 8 characters";
        QTest::newRow("reset: mismatch") << true << "k" << "" << "tok" << "12345678" << "12345679"
            << "Passwords do not match";
    }
    void checksStopBeforeAnythingIsSent()
    {
        QFETCH(bool, tokenMode);
        QFETCH(QString, appKey);
        QFETCH(QString, email);
        QFETCH(QString, token);
        QFETCH(QString, password);
        QFETCH(QString, confirm);
        QFETCH(QString, message);
        // An empty key is passed on as it is; the default key applies only when the argument is
        // left out.
        start(appKey);
        PasswordResetModel model;
        openAt(model, tokenMode, token);
        model.setEmail(email);
        model.setNewPassword(password);
        model.setConfirmPassword(confirm);
        awaitTask(tokenMode ? model.resetPassword() : model.requestEmail());
        QCOMPARE(model.view().form.error, message);
        QVERIFY(!model.view().form.busy);
        QVERIFY(m_server->requests().isEmpty());
    }

    void resetSendsTrimmedTokenAndPasswordsAsTyped()
    {
        PasswordResetModel model;
        openAt(model, true, "  abc  ");
        QCOMPARE(model.view().form.token, QString("abc"));
        // The opening argument was already trimmed, so blanks are put back to make the sending
        // step trim as well.
        model.setToken(" abc\t");
        model.setNewPassword(" secret 1 ");
        model.setConfirmPassword(" secret 1 ");
        // No answer is scripted, so the completed flag below depends on the server's default
        // answer counting as success.
        awaitTask(model.resetPassword());
        const RecordedRequest request = m_server->lastRequest();
        QCOMPARE(request.path, QByteArray("/v1/app/auth/password/reset"));
        QCOMPARE(request.jsonBody(),
                 (QJsonObject{{"token", "abc"}, {"password", " secret 1 "}, {"confirm_password", " secret 1 "}}));
        QVERIFY(model.view().form.completed);
        QCOMPARE(model.view().completeMessage, QString("Password changed. You can sign in with the new password."));
        QVERIFY(!model.view().form.busy);
    }

    void aSecondPressWhileBusyDoesNothing()
    {
        PasswordResetModel model;
        openAt(model, false);
        model.setEmail("ada@example.com");
        QCoro::Task<> first = model.requestEmail();
        QVERIFY(model.view().form.busy);
        // This task finishes while the first request is still open; submit() then tries the other
        // entry point.
        awaitTask(model.requestEmail());
        model.submit();
        awaitTask(std::move(first));
        // Counted after the first task has ended, so the number covers all three presses.
        QCOMPARE(m_server->requests().size(), 1);
    }

    void aClosedCardIgnoresTheAnswer()
    {
        // On the heap so that it can be destroyed while its own coroutine is still suspended.
        auto *model = new PasswordResetModel;
        openAt(*model, true, "tok");
        model->setNewPassword("12345678");
        model->setConfirmPassword("12345678");
        QCoro::Task<> run = model->resetPassword();
        delete model;
        awaitTask(std::move(run));
        // Closing the card discards the answer, not the request already under way.
        QCOMPARE(m_server->requests().size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestPasswordResetFlow)
#include "tst_password_reset_flow.moc"
