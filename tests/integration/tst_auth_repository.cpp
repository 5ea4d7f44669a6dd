/*
 * Drives an AuthRepository through a real ApiClient and checks both sides of the HTTP exchange. A
 * test scripts a reply on a local RecordingServer, runs a repository call to its end, then
 * compares the decoded result or the error with what was expected. Where the request itself
 * matters, it is read back from the server afterwards. The reply must be scripted before the call
 * that consumes it, and it stays in force for later calls until another replaces it. Tests share
 * no state, because the server, client and repository are locals of each test function.
 */
#include <QtTest>

#include "models/decoding_error.h"
#include "repositories/auth_repository.h"
#include "support/recording_server.h"
#include "support/task_helpers.h"

// QTest keeps data-table cells in QVariant, so this type has to be a known metatype before
// addColumn and QFETCH can use it.
Q_DECLARE_METATYPE(ScriptedResponse)

namespace {

// Only the receive timeout varies between tests. The default of 10000 ms leaves ordinary replies
// ample time, while the silent-server test passes 300 so that it ends quickly.
std::shared_ptr<ApiClient> clientFor(const QString &baseUrl, int receiveTimeoutMs = 10000)
{
    return std::make_shared<ApiClient>(QStringLiteral("app-key"), baseUrl, QString(), 10000,
                                       receiveTimeoutMs);
}

} // namespace

// Qt Test runs the private slots one by one. A slot ending in _data fills the table for the slot
// of the same name, which then runs once per row.
class TestAuthRepository : public QObject
{
    Q_OBJECT

private slots:
    void login()
    {
        RecordingServer server;
        server.respondWith(ScriptedResponse::json(
            200, QJsonObject{{"token", "tok-1"},
                             {"user", QJsonObject{{"id", 7}, {"email", "a@b.c"}, {"devices", QJsonArray{"h1"}}}}}));
        AuthRepository repository(clientFor(server.baseUrl()));

        const AuthResult result =
            awaitTask(repository.login(QStringLiteral(" a@b.c "), QStringLiteral(" pass word ")));

        QCOMPARE(result.token, QStringLiteral("tok-1"));
        QCOMPARE(result.user.email, QStringLiteral("a@b.c"));
        QCOMPARE(result.user.devices, QStringList{"h1"});
        const RecordedRequest request = server.lastRequest();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.target, QByteArray("/v1/app/auth/login"));
        // The spaces around both values must arrive untouched: the repository sends what it was
        // given and does not trim, since a space can be a real part of a password.
        QCOMPARE(request.jsonBody(),
                 (QJsonObject{{"email", " a@b.c "}, {"password", " pass word "}}));
        QCOMPARE(request.header("x-app-key"), QByteArray("app-key"));
        // There is no token before login, so no authorization header may go out, while the app key
        // is still sent.
        QVERIFY(!request.hasHeader("authorization"));
    }

    void meSendsTheTokenAndReadsUser()
    {
        RecordingServer server;
        server.respondWith(ScriptedResponse::json(
            200, QJsonObject{{"user", QJsonObject{{"email", "a@b.c"}, {"default_device_id", 42}}}}));
        AuthRepository repository(clientFor(server.baseUrl()));

        const AppUser user = awaitTask(repository.me(QStringLiteral("tok-1")));

        QCOMPARE(user.email, QStringLiteral("a@b.c"));
        // The reply holds the JSON number 42, yet the id is exposed as the text "42", so numeric
        // device ids are converted rather than rejected.
        QCOMPARE(user.defaultDeviceId, std::optional<QString>("42"));
        const RecordedRequest request = server.lastRequest();
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.target, QByteArray("/v1/app/auth/me"));
        QCOMPARE(request.header("authorization"), QByteArray("Bearer tok-1"));
        // Counting the names catches a header sent twice, which comparing a single value could
        // miss.
        QCOMPARE(request.headerNames().count("authorization"), 1);
        QCOMPARE(request.header("x-app-key"), QByteArray("app-key"));

        // A 200 reply with no "user", or with a null one, yields a default AppUser instead of an
        // error. A "user" of another type, such as a list, is a decoding error, as a later table
        // shows.
        server.respondWith(ScriptedResponse::json(200, QJsonObject{{"ok", true}}));
        QCOMPARE(awaitTask(repository.me(QStringLiteral("tok-1"))), AppUser());
        server.respondWith(ScriptedResponse::json(200, QJsonObject{{"user", QJsonValue::Null}}));
        QCOMPARE(awaitTask(repository.me(QStringLiteral("tok-1"))), AppUser());
    }

    void logoutSendsNoBodyButTheContentType()
    {
        RecordingServer server;
        // A plain-text reply must not make logout fail: its body is not decoded, unlike those of
        // login and me.
        server.respondWith(ScriptedResponse::raw(200, "bye", "text/plain"));
        AuthRepository repository(clientFor(server.baseUrl()));

        awaitTask(repository.logout(QStringLiteral("tok-1")));

        const RecordedRequest request = server.lastRequest();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.target, QByteArray("/v1/app/auth/logout"));
        QVERIFY(request.body.isEmpty());
        QCOMPARE(request.header("content-type"), QByteArray("application/json"));
        QCOMPARE(request.header("authorization"), QByteArray("Bearer tok-1"));
    }

    void passwordReset()
    {
        RecordingServer server;
        server.respondWith(ScriptedResponse::raw(204, QByteArray(), QByteArray()));
        AuthRepository repository(clientFor(server.baseUrl()));

        awaitTask(repository.requestPasswordReset(QStringLiteral("a@b.c")));
        QCOMPARE(server.lastRequest().target, QByteArray("/v1/app/auth/password/forgot"));
        QCOMPARE(server.lastRequest().jsonBody(), (QJsonObject{{"email", "a@b.c"}}));

        awaitTask(repository.resetPassword(QStringLiteral("reset-tok"), QStringLiteral("pw1 "),
                                           QStringLiteral("pw2")));
        QCOMPARE(server.lastRequest().method, QByteArray("POST"));
        QCOMPARE(server.lastRequest().target, QByteArray("/v1/app/auth/password/reset"));
        // "pw1 " keeps its trailing space and differs from "pw2", yet both are sent. The
        // repository does not compare them, so a mismatch is left for the server to report.
        QCOMPARE(server.lastRequest().jsonBody(),
                 (QJsonObject{{"token", "reset-tok"}, {"password", "pw1 "}, {"confirm_password", "pw2"}}));
        QVERIFY(!server.lastRequest().hasHeader("authorization"));
    }

    void failureStatusesBecomeCodes_data()
    {
        QTest::addColumn<ScriptedResponse>("response");
        QTest::addColumn<QString>("expected");
        // A text "detail" becomes the error message as it stands. Where there is no usable one,
        // the message is built from the status, so 403 gives "http_403".
        QTest::newRow("401 detail") << ScriptedResponse::json(401, QJsonObject{{"detail", "invalid_credentials"}})
                                    << "invalid_credentials";
        QTest::newRow("403 empty body") << ScriptedResponse::raw(403, QByteArray(), "application/json") << "http_403";
        QTest::newRow("403 text body") << ScriptedResponse::raw(403, "Forbidden", "text/plain") << "http_403";
        QTest::newRow("403 list body") << ScriptedResponse::json(403, QJsonArray{"detail"}) << "http_403";
        QTest::newRow("403 null detail") << ScriptedResponse::json(403, QJsonObject{{"detail", QJsonValue::Null}})
                                         << "http_403";
        // A detail of spaces only counts as absent, so the user never gets a blank message.
        QTest::newRow("403 blank detail") << ScriptedResponse::json(403, QJsonObject{{"detail", "  "}}) << "http_403";
        // A structured detail is not dropped for "http_422" but flattened to text, with keys and
        // strings unquoted.
        QTest::newRow("422 list detail")
            << ScriptedResponse::json(
                   422, QJsonObject{{"detail", QJsonArray{QJsonObject{{"loc", QJsonArray{"body", "email"}},
                                                                      {"msg", "valid_email_required"}}}}})
            << "[{loc: [body, email], msg: valid_email_required}]";
        // Broken JSON in a failure reply must still surface as the HTTP failure, not as a decoding
        // error.
        QTest::newRow("500 broken json") << ScriptedResponse::raw(500, "{oops", "application/json") << "http_500";
    }
    void failureStatusesBecomeCodes()
    {
        QFETCH(ScriptedResponse, response);
        QFETCH(QString, expected);
        RecordingServer server;
        server.respondWith(response);
        AuthRepository repository(clientFor(server.baseUrl()));

        const auto error = errorOf<ApiException>(repository.login(QStringLiteral("a@b.c"), QStringLiteral("pw")));

        // QVERIFY leaves the test function when it fails, so the dereferences below run only with
        // an error present.
        QVERIFY(error);
        QCOMPARE(error->message(), expected);
        QCOMPARE(error->toString(), QStringLiteral("Exception: ") + expected);
    }

    // Covers the four calls other than login, which has its own table above. One scripted 400
    // answers them all.
    void everyCallMapsFailures()
    {
        RecordingServer server;
        server.respondWith(ScriptedResponse::json(400, QJsonObject{{"detail", "passwords_do_not_match"}}));
        AuthRepository repository(clientFor(server.baseUrl()));
        const QString code = QStringLiteral("passwords_do_not_match");

        QCOMPARE(errorOf<ApiException>(repository.me(QStringLiteral("t")))->message(), code);
        QCOMPARE(errorOf<ApiException>(repository.logout(QStringLiteral("t")))->message(), code);
        QCOMPARE(errorOf<ApiException>(repository.requestPasswordReset(QStringLiteral("e")))->message(), code);
        QCOMPARE(errorOf<ApiException>(repository.resetPassword(QStringLiteral("t"), QStringLiteral("p"),
                                                                QStringLiteral("q")))
                     ->message(),
                 code);
    }

    void unreachableServerGivesConnectionMessage()
    {
        AuthRepository repository(clientFor(QStringLiteral("http://127.0.0.1:%1").arg(unusedLoopbackPort())));

        const auto error
            = errorOf<ApiException>(repository.login(QStringLiteral("a@b.c"), QStringLiteral("secret-pw")));

        QVERIFY(error);
        QVERIFY2(error->message().startsWith(QStringLiteral("The connection errored: ")), qPrintable(error->message()));
        QVERIFY(error->toString().contains(QStringLiteral("connection error")));
        // Error text may be shown or logged, so the password from the request body must not appear
        // in it.
        QVERIFY(!error->toString().contains(QStringLiteral("secret-pw")));
    }

    void silentServerGivesTimeoutMessage()
    {
        RecordingServer server;
        server.respondWith(ScriptedResponse::neverAnswer());
        AuthRepository repository(clientFor(server.baseUrl(), 300));

        const auto error = errorOf<ApiException>(repository.me(QStringLiteral("t")));

        QVERIFY(error);
        // The limit in the message is the one given to this client, 300, not the default.
        QVERIFY2(error->message().contains(QStringLiteral("receive time limit of 300 ms")),
                 qPrintable(error->message()));
    }

    void bodyOfTheWrongKindIsDecodingError_data()
    {
        QTest::addColumn<ScriptedResponse>("response");
        // Chooses the call for the row: true runs me, false runs login.
        QTest::addColumn<bool>("callMe");
        QTest::newRow("login list") << ScriptedResponse::json(200, QJsonArray{1}) << false;
        QTest::newRow("me list") << ScriptedResponse::json(200, QJsonArray{1}) << true;
        // The body is valid JSON, but its text/plain type keeps it from being read as an object.
        QTest::newRow("login text") << ScriptedResponse::raw(200, R"({"token":"t"})", "text/plain") << false;
        QTest::newRow("me empty") << ScriptedResponse::raw(200, QByteArray(), "application/json") << true;
        // A text "17" is refused as the user id, where the login test's number 7 is accepted.
        QTest::newRow("login text id") << ScriptedResponse::json(200, QJsonObject{{"user", QJsonObject{{"id", "17"}}}})
                                       << false;
        QTest::newRow("me text id") << ScriptedResponse::json(200, QJsonObject{{"user", QJsonObject{{"id", "17"}}}})
                                    << true;
        QTest::newRow("me user list") << ScriptedResponse::json(200, QJsonObject{{"user", QJsonArray{}}}) << true;
    }
    void bodyOfTheWrongKindIsDecodingError()
    {
        QFETCH(ScriptedResponse, response);
        QFETCH(bool, callMe);
        RecordingServer server;
        server.respondWith(response);
        AuthRepository repository(clientFor(server.baseUrl()));

        // Neither ApiError nor ApiException: errorOf lets those through.
        const auto error = callMe ? errorOf<DecodingError>(repository.me(QStringLiteral("t")))
                                  : errorOf<DecodingError>(repository.login(QStringLiteral("a"), QStringLiteral("b")));

        QVERIFY(error);
        QVERIFY(error->toString().startsWith(QStringLiteral("DecodingError: ")));
    }
};

// No widgets are needed, so this runs on a QCoreApplication, which still supplies the event loop
// for network work and needs no display.
QTEST_GUILESS_MAIN(TestAuthRepository)
#include "tst_auth_repository.moc"
