/*
 * Checks how a failed request turns into text, first as an ApiError, then as the ApiException that
 * AuthRepository makes from it. An ApiError holds a kind, a message, a status, a body and a cause;
 * its text form uses the kind, message and cause. The mapping reduces it to one short code or
 * sentence by four rules, tried in order, and the table names the rule each row exercises.
 */
#include <QtTest>

#include "core/network/api_error.h"
#include "core/network/api_exception.h"
#include "repositories/auth_repository.h"

// QTest keeps table values as metatypes, so the types passed to addColumn and QFETCH have to be
// known as such.
Q_DECLARE_METATYPE(ApiError::Kind)
Q_DECLARE_METATYPE(ResponseBody)

class TestApiErrors : public QObject
{
    Q_OBJECT

private slots:
    void apiErrorTextForm_data()
    {
        using Kind = ApiError::Kind;
        QTest::addColumn<ApiError::Kind>("kind");
        QTest::addColumn<std::optional<QString>>("cause");
        QTest::addColumn<QString>("expected");
        // A typed empty optional, because a value streamed into a row must have exactly the type
        // of its column.
        const std::optional<QString> none;
        QTest::newRow("connection timeout") << Kind::ConnectionTimeout << none << "ApiError [connection timeout]: m";
        QTest::newRow("send timeout") << Kind::SendTimeout << none << "ApiError [send timeout]: m";
        QTest::newRow("receive timeout") << Kind::ReceiveTimeout << none << "ApiError [receive timeout]: m";
        QTest::newRow("bad certificate") << Kind::BadCertificate << none << "ApiError [bad certificate]: m";
        QTest::newRow("bad response") << Kind::BadResponse << none << "ApiError [bad response]: m";
        QTest::newRow("cancelled") << Kind::Cancelled << none << "ApiError [request cancelled]: m";
        QTest::newRow("connection error") << Kind::ConnectionError << none << "ApiError [connection error]: m";
        QTest::newRow("unknown") << Kind::Unknown << none << "ApiError [unknown]: m";
        // A cause adds a second line that starts with "Error: "; without one the text ends after
        // the message.
        QTest::newRow("with cause") << Kind::ConnectionError << std::optional<QString>("ConnectionRefusedError: x")
                                    << "ApiError [connection error]: m\nError: ConnectionRefusedError: x";
    }
    void apiErrorTextForm()
    {
        QFETCH(ApiError::Kind, kind);
        QFETCH(std::optional<QString>, cause);
        QFETCH(QString, expected);
        const ApiError error(kind, QStringLiteral("m"), std::nullopt, {}, cause);
        QCOMPARE(error.toString(), expected);
        // what() has to carry the same text as toString(), for code that only knows the standard
        // call.
        QCOMPARE(QString::fromUtf8(error.what()), expected);
    }

    // The 403 in the expected text comes from the message. Neither the body nor its detail may
    // show up, so printing an error does not print what the server sent.
    void bodyIsNotPartOfTheTextForm()
    {
        const ApiError error(ApiError::Kind::BadResponse, QStringLiteral("status 403"), 403,
                             ResponseBody::fromJson(QJsonObject{{"detail", "secret_detail"}}));
        QCOMPARE(error.toString(), QStringLiteral("ApiError [bad response]: status 403"));
    }

    // toString() and what() add the "Exception: " prefix; message() gives the bare code, the form
    // to compare against.
    void apiExceptionTextForm()
    {
        const ApiException exception(QStringLiteral("invalid_credentials"));
        QCOMPARE(exception.toString(), QStringLiteral("Exception: invalid_credentials"));
        QCOMPARE(QString::fromUtf8(exception.what()), QStringLiteral("Exception: invalid_credentials"));
        QCOMPARE(exception.message(), QStringLiteral("invalid_credentials"));
    }

    // With a status, a detail that is neither null nor blank wins (rule 1); otherwise the result
    // is http_ and the status, and the message is ignored (rule 2). Without a status the body is
    // ignored and the trimmed message is used (rule 3), or request_failed if that is blank or
    // missing (rule 4).
    void authErrorMapping_data()
    {
        QTest::addColumn<std::optional<int>>("status");
        QTest::addColumn<ResponseBody>("body");
        QTest::addColumn<std::optional<QString>>("message");
        QTest::addColumn<QString>("expected");
        using S = std::optional<int>;
        using M = std::optional<QString>;
        const auto json = [](const char *text) {
            // object() gives an empty object for anything else, so the list and text bodies below
            // are built directly.
            return ResponseBody::fromJson(QJsonDocument::fromJson(text).object());
        };
        QTest::newRow("rule 1: detail text")
            << S(401) << json(R"({"detail": "invalid_credentials"})") << M("x") << "invalid_credentials";
        // In a raw string the \n stays two characters; the JSON parser turns it into a line break,
        // which the trimming then removes with the blanks.
        QTest::newRow("rule 1: trimmed") << S(400) << json(R"({"detail": "  app_key_invalid \n"})") << M()
                                         << "app_key_invalid";
        QTest::newRow("rule 1: number") << S(400) << json(R"({"detail": 42})") << M() << "42";
        // A detail that is not text is written out without quotes. QJsonObject keeps its keys
        // sorted, so loc comes before msg although the input has them the other way round.
        QTest::newRow("rule 1: list of objects")
            << S(422) << json(R"({"detail": [{"msg": "password_min_length", "loc": ["body", "password"]}]})") << M()
            << "[{loc: [body, password], msg: password_min_length}]";
        QTest::newRow("rule 2: null detail") << S(403) << json(R"({"detail": null})") << M("m") << "http_403";
        QTest::newRow("rule 2: blank detail") << S(403) << json(R"({"detail": "   "})") << M("m") << "http_403";
        QTest::newRow("rule 2: no detail") << S(404) << json(R"({"error": "x"})") << M("m") << "http_404";
        QTest::newRow("rule 2: no body") << S(403) << ResponseBody() << M("m") << "http_403";
        QTest::newRow("rule 2: list body")
            << S(403) << ResponseBody::fromJson(QJsonArray{"detail"}) << M("m") << "http_403";
        // The text looks like JSON with a detail, but a text body is not parsed, so the status
        // decides.
        QTest::newRow("rule 2: text body")
            << S(500) << ResponseBody::fromText(R"({"detail": "x"})") << M("m") << "http_500";
        QTest::newRow("rule 3: message") << S() << ResponseBody() << M("  The connection errored: refused ")
                                         << "The connection errored: refused";
        QTest::newRow("rule 3 ignores a body without status")
            << S() << json(R"({"detail": "x"})") << M("timed out") << "timed out";
        QTest::newRow("rule 4: blank message") << S() << ResponseBody() << M("  ") << "request_failed";
        QTest::newRow("rule 4: no message") << S() << ResponseBody() << M() << "request_failed";
    }
    void authErrorMapping()
    {
        QFETCH(std::optional<int>, status);
        QFETCH(ResponseBody, body);
        QFETCH(std::optional<QString>, message);
        QFETCH(QString, expected);
        // The kind follows the status: a row with one is an answer from the server, a row without
        // one a connection that failed.
        const ApiError error(status ? ApiError::Kind::BadResponse : ApiError::Kind::ConnectionError,
                             message, status, body);

        QCOMPARE(AuthRepository::toApiException(error).message(), expected);
        // Kept beside the code so a restore can tell a rejected token.
        QCOMPARE(AuthRepository::toApiException(error).statusCode(), status);
        // throwApiError() must not return, so reaching the next line is a failure. What it throws
        // has to carry the same code that toApiException() gave above.
        try {
            AuthRepository::throwApiError(error);
            QFAIL("throwApiError returned");
        } catch (const ApiException &thrown) {
            QCOMPARE(thrown.toString(), QStringLiteral("Exception: ") + expected);
        }
    }
};

QTEST_GUILESS_MAIN(TestApiErrors)
#include "tst_api_errors.moc"
