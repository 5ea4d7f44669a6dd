#include <QtTest>

#include <QElapsedTimer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>

#include "core/network/api_client.h"
#include "core/network/api_error.h"
#include "core/network/request_log.h"
#include "support/recording_server.h"
#include "support/task_helpers.h"

Q_DECLARE_METATYPE(ResponseBody)
Q_DECLARE_METATYPE(ScriptedResponse)

namespace {

// A throwaway self-signed identity for 127.0.0.1, used only to show that an
// untrusted certificate is refused.
const char kSelfSignedCert[] = R"(-----BEGIN CERTIFICATE-----
MIIBkDCCATagAwIBAgIUXpPky1q6c7QJXe20Q6UmGWD7rWcwCgYIKoZIzj0EAwIw
FDESMBAGA1UEAwwJMTI3LjAuMC4xMCAXDTI2MTIxNTEyMTM0OVoYDzIxMjYxMTIx
MTIxMzQ5WjAUMRIwEAYDVQQDDAkxMjcuMC4wLjEwWTATBgcqhkjOPQIBBggqhkjO
PQMBBwNCAAQknGjnY2yeP4KuDwSazwAANvSwg3+1irMGo1/OU/u0/KckqEyQTfV9
jovS46VLogRFYq5qIRZG4FqRZUL5hTilo2QwYjAdBgNVHQ4EFgQUJCIV/OD2ZaJB
8I4LJZeuu+lV14IwHwYDVR0jBBgwFoAUJCIV/OD2ZaJB8I4LJZeuu+lV14IwDwYD
VR0TAQH/BAUwAwEB/zAPBgNVHREECDAGhwR/AAABMAoGCCqGSM49BAMCA0gAMEUC
IE2kET4S+cOjfRKeZGWBTn29TfIouNXYhpAnxXBOYzoaAiEAuJubqzXyKuIchcU1
hbmgBj+48pQ+YP7wdisVyzqpWzY=
-----END CERTIFICATE-----
)";
const char kSelfSignedKey[] = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgRgmpN1cT1VlM6zOG
Dzkefv4K1LrnUJPZ+6hqULflJwahRANCAAQknGjnY2yeP4KuDwSazwAANvSwg3+1
irMGo1/OU/u0/KckqEyQTfV9jovS46VLogRFYq5qIRZG4FqRZUL5hTil
-----END PRIVATE KEY-----
)";

// A loopback listener whose accept queue is full and never drained. The
// kernel then drops further SYNs, so a new connection attempt stays in
// "connecting" without any traffic leaving the machine.
class FullBacklogListener
{
public:
    FullBacklogListener()
    {
        m_server.setListenBacklogSize(0);
        m_server.listen(QHostAddress::LocalHost, 0);
        m_server.pauseAccepting();
        for (int i = 0; i < 4; ++i) {
            auto *filler = new QTcpSocket(&m_server);
            filler->connectToHost(QHostAddress::LocalHost, m_server.serverPort());
        }
        QTest::qWait(200);
    }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }

private:
    QTcpServer m_server;
};

// Answers every request with a 200 whose length is not declared, its body
// written 1 MiB every 10 ms while the peer keeps up, up to `total` bytes,
// then closes. Remembers how much it had written when the peer went away.
// Paced, because it shares the thread that hands the client its data: left
// to write as fast as the socket takes it, a slow build (sanitizers) could
// push the whole body through before the client got a turn to hang up.
class UndeclaredLengthServer
{
public:
    explicit UndeclaredLengthServer(qint64 total) : m_total(total)
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        m_pace.setInterval(10);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            QTcpSocket *socket = m_server.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                socket->readAll();
                if (m_started)
                    return;
                m_started = true;
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n");
                QObject::connect(&m_pace, &QTimer::timeout, socket, [this, socket] { pump(socket); });
                m_pace.start();
            });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
                m_pace.stop();
                if (m_written < m_total)
                    m_cutOffAt = m_written;
                socket->deleteLater();
            });
        });
    }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    // Bytes written when the peer closed the connection early; -1 otherwise.
    qint64 cutOffAt() const { return m_cutOffAt; }

private:
    void pump(QTcpSocket *socket)
    {
        static const QByteArray chunk(1024 * 1024, 'x');
        if (m_written < m_total && socket->bytesToWrite() < 2 * chunk.size()) {
            socket->write(chunk);
            m_written += chunk.size();
        }
        if (m_written >= m_total && socket->bytesToWrite() == 0) {
            m_pace.stop();
            socket->disconnectFromHost();
        }
    }

    QTimer m_pace; // outlives the server: its sockets' last signals stop it
    QTcpServer m_server;
    qint64 m_total;
    qint64 m_written = 0;
    qint64 m_cutOffAt = -1;
    bool m_started = false;
};

QList<QByteArray> defaultHeaderNamesIn(const RecordedRequest &request)
{
    static const QList<QByteArray> ours{"x-client-class", "x-app-key", "authorization", "content-type"};
    QList<QByteArray> names;
    for (const QByteArray &name : request.headerNames()) {
        if (ours.contains(name))
            names << name;
    }
    return names;
}

} // namespace

class TestApiClient : public QObject
{
    Q_OBJECT

private slots:
    void defaultHeaders_data()
    {
        QTest::addColumn<QString>("appKey");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QList<QByteArray>>("expectedNames");
        QTest::newRow("key and token")
            << "k1" << "t1"
            << QList<QByteArray>{"x-client-class", "x-app-key", "authorization", "content-type"};
        QTest::newRow("no key") << "" << "t1"
                                << QList<QByteArray>{"x-client-class", "authorization", "content-type"};
        QTest::newRow("no token") << "k1" << ""
                                  << QList<QByteArray>{"x-client-class", "x-app-key", "content-type"};
        QTest::newRow("neither") << "" << "" << QList<QByteArray>{"x-client-class", "content-type"};
    }
    void defaultHeaders()
    {
        QFETCH(QString, appKey);
        QFETCH(QString, token);
        QFETCH(QList<QByteArray>, expectedNames);
        RecordingServer server;
        QVERIFY(server.isListening());
        ApiClient client(appKey, server.baseUrl(), token);

        awaitTask(client.get(QStringLiteral("/v1/app/x")));
        awaitTask(client.post(QStringLiteral("/v1/app/y"), QJsonObject{{"a", 1}}));

        QCOMPARE(server.requests().size(), 2);
        for (const RecordedRequest &request : server.requests()) {
            QCOMPARE(defaultHeaderNamesIn(request), expectedNames);
            QCOMPARE(request.header("x-client-class"), QByteArray("app"));
            QCOMPARE(request.header("content-type"), QByteArray("application/json"));
            if (!appKey.isEmpty())
                QCOMPARE(request.header("x-app-key"), appKey.toUtf8());
            if (!token.isEmpty())
                QCOMPARE(request.header("authorization"), "Bearer " + token.toUtf8());
        }
        QCOMPARE(server.requests().at(0).method, QByteArray("GET"));
        QCOMPARE(server.requests().at(1).method, QByteArray("POST"));
    }

    void tokenIsSentAsGiven()
    {
        const ApiClient::Headers headers = ApiClient::buildDefaultHeaders(QStringLiteral("k"), QStringLiteral(" t "));
        QCOMPARE(headers.at(2), (QPair<QByteArray, QByteArray>("Authorization", "Bearer  t ")));
    }

    void requestHeadersReplaceDefaultsWithoutRegardToCase()
    {
        RecordingServer server;
        ApiClient client(QStringLiteral("k1"), server.baseUrl(), QStringLiteral("old"));

        awaitTask(client.get(QStringLiteral("/v1/app/x"),
                             {.headers = {{"authorization", "Bearer new"}, {"X-Extra", "1"}}}));

        const RecordedRequest request = server.lastRequest();
        QCOMPARE(request.headerNames().count("authorization"), 1);
        QCOMPARE(request.header("Authorization"), QByteArray("Bearer new"));
        QCOMPARE(request.header("x-extra"), QByteArray("1"));
        QCOMPARE(defaultHeaderNamesIn(request),
                 (QList<QByteArray>{"x-client-class", "x-app-key", "authorization", "content-type"}));
    }

    void pathQueryAndUtf8Body()
    {
        RecordingServer server;
        ApiClient client(QString(), server.baseUrl() + QStringLiteral("/prefix"));
        const QJsonObject body{{"name", QStringLiteral("Zoë ☀")}, {"n", 1}};

        awaitTask(client.post(QStringLiteral("/v1/app/x"), body,
                              {.query = {{"n", "120"}, {"q", "a b&c=d+e"}}}));

        const RecordedRequest request = server.lastRequest();
        QCOMPARE(request.path, QByteArray("/prefix/v1/app/x"));
        QCOMPARE(request.query.queryItemValue("n"), QStringLiteral("120"));
        QCOMPARE(request.query.queryItemValue("q", QUrl::FullyDecoded), QStringLiteral("a b&c=d+e"));
        QCOMPARE(QJsonDocument::fromJson(request.body).object(), body);
        QVERIFY(request.body.contains(QStringLiteral("Zoë ☀").toUtf8()));
    }

    void postWithoutBodySendsNothingButTheContentType()
    {
        RecordingServer server;
        ApiClient client(QStringLiteral("k1"), server.baseUrl());

        awaitTask(client.post(QStringLiteral("/v1/app/auth/logout")));

        const RecordedRequest request = server.lastRequest();
        QCOMPARE(request.method, QByteArray("POST"));
        QVERIFY(request.body.isEmpty());
        QCOMPARE(request.header("content-length"), QByteArray("0"));
        QCOMPARE(request.header("content-type"), QByteArray("application/json"));
    }

    void responseBodyDecoding_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<ResponseBody>("expected");
        QTest::newRow("json object") << 200 << QByteArray("application/json; charset=utf-8")
                                     << QByteArray(R"({"a":[1,"x"]})")
                                     << ResponseBody::fromJson(QJsonObject{{"a", QJsonArray{1, "x"}}});
        QTest::newRow("json list, 201") << 201 << QByteArray("application/json") << QByteArray("[1,2]")
                                        << ResponseBody::fromJson(QJsonArray{1, 2});
        QTest::newRow("json scalar") << 200 << QByteArray("application/json") << QByteArray("\"hi\"")
                                     << ResponseBody::fromJson(QStringLiteral("hi"));
        QTest::newRow("problem+json") << 200 << QByteArray("application/problem+json")
                                      << QByteArray(R"({"a":1})")
                                      << ResponseBody::fromJson(QJsonObject{{"a", 1}});
        QTest::newRow("json text as plain text") << 200 << QByteArray("text/plain")
                                                 << QByteArray(R"({"a":1})")
                                                 << ResponseBody::fromText(R"({"a":1})");
        QTest::newRow("no content type") << 200 << QByteArray() << QByteArray("ok")
                                         << ResponseBody::fromText("ok");
        QTest::newRow("broken json stays text") << 200 << QByteArray("application/json")
                                                << QByteArray("{oops") << ResponseBody::fromText("{oops");
        QTest::newRow("empty, 204") << 204 << QByteArray("application/json") << QByteArray()
                                    << ResponseBody();
        QTest::newRow("utf-8 text") << 299 << QByteArray("text/plain") << QStringLiteral("ü").toUtf8()
                                    << ResponseBody::fromText(QStringLiteral("ü"));
    }
    void responseBodyDecoding()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(ResponseBody, expected);
        RecordingServer server;
        server.respondWith(ScriptedResponse::raw(status, body, contentType));
        ApiClient client(QString(), server.baseUrl());

        const ApiResponse response = awaitTask(client.get(QStringLiteral("/x")));

        QCOMPARE(response.statusCode, status);
        QVERIFY(response.body == expected);
        if (!contentType.isEmpty())
            QCOMPARE(response.header("CONTENT-TYPE"), contentType);
    }

    void failureStatusIsBadResponse_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("300 without location") << 300;
        QTest::newRow("400") << 400;
        QTest::newRow("401") << 401;
        QTest::newRow("403") << 403;
        QTest::newRow("404") << 404;
        QTest::newRow("422") << 422;
        QTest::newRow("500") << 500;
        QTest::newRow("503") << 503;
    }
    void failureStatusIsBadResponse()
    {
        QFETCH(int, status);
        RecordingServer server;
        server.respondWith(ScriptedResponse::json(status, QJsonObject{{"detail", "nope"}}));
        ApiClient client(QStringLiteral("secret-key"), server.baseUrl(), QStringLiteral("secret-token"));

        const auto error = errorOf<ApiError>(client.get(QStringLiteral("/x")));

        QVERIFY(error);
        QCOMPARE(error->kind(), ApiError::Kind::BadResponse);
        QCOMPARE(error->statusCode(), std::optional<int>(status));
        QVERIFY(error->responseBody() == ResponseBody::fromJson(QJsonObject{{"detail", "nope"}}));
        const QString text = error->toString();
        QVERIFY2(text.startsWith(QStringLiteral("ApiError [bad response]: ")), qPrintable(text));
        QVERIFY2(text.contains(QString::number(status)), qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("nope")));
        QVERIFY(!text.contains(QStringLiteral("\nError: ")));
        QVERIFY(!text.contains(QStringLiteral("secret")));
        QCOMPARE(QString::fromUtf8(error->what()), text);
    }

    void sameOriginRedirectsUpToFive_data()
    {
        QTest::addColumn<int>("redirects");
        QTest::addColumn<bool>("succeeds");
        QTest::newRow("one") << 1 << true;
        QTest::newRow("five in a row") << 5 << true;
        QTest::newRow("six in a row") << 6 << false;
    }
    void sameOriginRedirectsUpToFive()
    {
        QFETCH(int, redirects);
        QFETCH(bool, succeeds);
        RecordingServer server;
        server.setHandler([redirects](const RecordedRequest &request) {
            const int hop = request.path.mid(request.path.lastIndexOf('/') + 1).toInt();
            if (hop < redirects)
                return ScriptedResponse::redirect(302, "/hop/" + QByteArray::number(hop + 1));
            return ScriptedResponse::json(200, QJsonObject{{"hop", hop}});
        });
        ApiClient client(QStringLiteral("k1"), server.baseUrl(), QStringLiteral("t1"));

        // Qt 6.4 sometimes sends one hop twice over a kept-alive connection,
        // so the hops are compared without repeats.
        const auto hopsVisited = [&server] {
            QList<QByteArray> paths;
            for (const RecordedRequest &request : server.requests()) {
                if (!paths.contains(request.path))
                    paths << request.path;
                if (request.header("authorization") != "Bearer t1")
                    return QList<QByteArray>{"request without the token"};
            }
            return paths;
        };
        QList<QByteArray> expectedHops;
        for (int hop = 0; hop <= std::min(redirects, ApiClient::kMaxRedirects); ++hop)
            expectedHops << "/hop/" + QByteArray::number(hop);

        if (succeeds) {
            const ApiResponse response = awaitTask(client.get(QStringLiteral("/hop/0")));
            QCOMPARE(response.body.json().toObject().value("hop").toInt(), redirects);
        } else {
            const auto error = errorOf<ApiError>(client.get(QStringLiteral("/hop/0")));
            QVERIFY(error);
            QCOMPARE(error->kind(), ApiError::Kind::BadResponse);
            QCOMPARE(error->statusCode(), std::optional<int>(302));
        }
        QCOMPARE(hopsVisited(), expectedHops);
    }

    void crossOriginRedirectIsNotFollowed_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("302") << 302;
        QTest::newRow("307") << 307;
    }
    void crossOriginRedirectIsNotFollowed()
    {
        QFETCH(int, status);
        RecordingServer elsewhere;
        RecordingServer server;
        server.respondWith(ScriptedResponse::redirect(status, (elsewhere.baseUrl() + "/steal").toUtf8()));
        ApiClient client(QStringLiteral("k1"), server.baseUrl(), QStringLiteral("t1"));

        const auto error = errorOf<ApiError>(client.get(QStringLiteral("/x")));

        QVERIFY(error);
        QCOMPARE(error->kind(), ApiError::Kind::BadResponse);
        QCOMPARE(error->statusCode(), std::optional<int>(status));
        QVERIFY(error->toString().contains(QString::number(status)));
        QTest::qWait(50);
        QVERIFY(elsewhere.requests().isEmpty());
    }

    void refusedConnectionIsConnectionError()
    {
        ApiClient client(QStringLiteral("k1"),
                         QStringLiteral("http://127.0.0.1:%1").arg(unusedLoopbackPort()),
                         QStringLiteral("secret-token"));

        const auto error = errorOf<ApiError>(client.get(QStringLiteral("/x")));

        QVERIFY(error);
        QCOMPARE(error->kind(), ApiError::Kind::ConnectionError);
        QVERIFY(!error->statusCode());
        QVERIFY(error->message()->startsWith(QStringLiteral("The connection errored: ")));
        QVERIFY2(error->message()->contains(QStringLiteral("refused"), Qt::CaseInsensitive),
                 qPrintable(*error->message()));
        const QString text = error->toString();
        QVERIFY(text.startsWith(QStringLiteral("ApiError [connection error]: The connection errored: ")));
        QVERIFY(text.contains(QStringLiteral("\nError: ")));
        QVERIFY(!text.contains(QStringLiteral("secret")));
    }

    void hangupIsConnectionError()
    {
        RecordingServer server;
        server.respondWith(ScriptedResponse::hangup());
        ApiClient client(QString(), server.baseUrl());

        const auto error = errorOf<ApiError>(client.get(QStringLiteral("/x")));

        QVERIFY(error);
        QCOMPARE(error->kind(), ApiError::Kind::ConnectionError);
        QVERIFY(error->message()->startsWith(QStringLiteral("The connection errored: ")));
    }

    void silentServerIsReceiveTimeout_data()
    {
        QTest::addColumn<ScriptedResponse>("response");
        QTest::newRow("no answer at all") << ScriptedResponse::neverAnswer();
        QTest::newRow("body stops halfway")
            << ScriptedResponse::stallBody(200, R"({"a":"0123456789"})", 6);
    }
    void silentServerIsReceiveTimeout()
    {
        QFETCH(ScriptedResponse, response);
        RecordingServer server;
        server.respondWith(response);
        ApiClient client(QString(), server.baseUrl(), QString(), 5000, 300);
        QElapsedTimer clock;
        clock.start();

        const auto error = errorOf<ApiError>(client.get(QStringLiteral("/x")));

        QVERIFY(error);
        QCOMPARE(error->kind(), ApiError::Kind::ReceiveTimeout);
        QVERIFY(clock.elapsed() >= 250); // coarse timers may fire 5 % early
        QVERIFY(clock.elapsed() < 4000);
        QVERIFY2(error->toString().startsWith(QStringLiteral("ApiError [receive timeout]: ")),
                 qPrintable(error->toString()));
        QVERIFY(error->message()->contains(QStringLiteral("receive time limit of 300 ms")));
    }

    // What the request log keeps of answers, failures and refusals: method,
    // path (prefix and hub id, no query), status or failure, size; never a
    // header, query or body.
    void requestLogKeepsNoSecrets()
    {
        RecordingServer server;
        server.setHandler([](const RecordedRequest &request) {
            if (request.path.endsWith("/gone"))
                return ScriptedResponse::hangup();
            if (request.path.endsWith("/busy"))
                return ScriptedResponse::json(502, QJsonObject{{"detail", "busy"}});
            return ScriptedResponse::json(200, QJsonObject{{"pv_w", 1234}});
        });
        ApiClient client(QStringLiteral("app-key-7"), server.baseUrl() + QStringLiteral("/api"),
                         QStringLiteral("token-9"));
        auto log = std::make_shared<RequestLog>();
        client.setRequestLog(log);

        awaitTask(client.get(QStringLiteral("/v1/app/devices/hub-1/summary"), {.query = {{"q", "owner@x.example"}}}));
        awaitTask(client.post(QStringLiteral("/v1/app/auth/login"), QJsonObject{{"password", "pw-5"}}));
        QVERIFY(errorOf<ApiError>(client.get(QStringLiteral("/busy"))));
        QVERIFY(errorOf<ApiError>(client.get(QStringLiteral("/gone"))));
        QVERIFY(errorOf<ApiError>(client.get(QStringLiteral("/a/../b")))); // refused before sending

        const QList<RequestRecord> records = log->records();
        QCOMPARE(records.size(), 4);
        QCOMPARE(records[0].method, QString("GET"));
        QCOMPARE(records[0].path, QString("/api/v1/app/devices/hub-1/summary"));
        QCOMPARE(records[0].status, std::optional<int>(200));
        QVERIFY(records[0].bytes > 0);
        QCOMPARE(records[1].method, QString("POST"));
        QCOMPARE(records[2].status, std::optional<int>(502));
        QCOMPARE(records[3].status, std::nullopt);
        QCOMPARE(records[3].failure, QString("connection"));
        QVERIFY(log->spread());
        QCOMPARE(log->spread()->samples, 3); // the hang-up had no answer to time
        for (const RequestRecord &record : records)
            for (const char *secret : {"app-key-7", "token-9", "pw-5", "owner@x.example", "?"})
                QVERIFY2(!RequestLog::describe(record).contains(QLatin1String(secret)), secret);
    }

    void steadyTrickleIsNoTimeout()
    {
        // Each piece arrives well inside the receive limit, the whole body
        // takes longer than it: the limit applies between pieces.
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        connect(&server, &QTcpServer::newConnection, this, [&server] {
            QTcpSocket *socket = server.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                socket->readAll();
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                              "Content-Length: 12\r\n\r\n");
                auto *ticker = new QTimer(socket);
                auto sent = std::make_shared<int>(0);
                connect(ticker, &QTimer::timeout, socket, [socket, ticker, sent] {
                    static const QByteArray body = R"({"a":"xxxx"})";
                    socket->write(body.mid((*sent)++ * 3, 3));
                    if (*sent * 3 >= body.size())
                        ticker->stop();
                });
                ticker->start(120);
            });
        });
        ApiClient client(QString(), QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort()),
                         QString(), 5000, 300);

        const ApiResponse response = awaitTask(client.get(QStringLiteral("/x")));

        QCOMPARE(response.body.json().toObject().value("a").toString(), QStringLiteral("xxxx"));
    }

    void wholeRequestDeadline()
    {
        // One byte every 100 ms: the receive limit of 300 ms never runs out,
        // only the deadline ends the request.
        RecordingServer server;
        server.respondWith(ScriptedResponse::trickle(200, QByteArray(500, ' '), 100));
        ApiClient client(QString(), server.baseUrl(), QString(), 5000, 300, 800);
        QElapsedTimer clock;
        clock.start();

        const auto error = errorOf<ApiError>(client.get(QStringLiteral("/x")), 5000);

        QVERIFY(error);
        QCOMPARE(error->kind(), ApiError::Kind::ReceiveTimeout);
        QVERIFY2(clock.elapsed() >= 760 && clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY2(error->toString().startsWith(QStringLiteral("ApiError [receive timeout]: ")),
                 qPrintable(error->toString()));
        QVERIFY(error->message()->contains(QStringLiteral("whole-request time limit of 800 ms")));
        QCOMPARE(server.requests().size(), 1);
    }

    void bodyPastTheCapIsRefused_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("success status") << 200;
        QTest::newRow("failure status") << 500;
    }
    void bodyPastTheCapIsRefused()
    {
        // The length declares one byte too many; the server then sends a
        // little and goes quiet. Reading on would end in the receive limit.
        QFETCH(int, status);
        RecordingServer server;
        server.respondWith(ScriptedResponse::stallBody(
            status, QByteArray(ApiClient::kMaxResponseBodyBytes + 1, 'x'), 1024));
        ApiClient client(QString(), server.baseUrl(), QStringLiteral("secret-token"), 5000, 5000);
        QElapsedTimer clock;
        clock.start();

        const auto error = errorOf<ApiError>(client.get(QStringLiteral("/x")));

        QVERIFY(error);
        QCOMPARE(error->kind(), ApiError::Kind::BadResponse);
        QCOMPARE(error->statusCode(), std::optional<int>(status));
        QVERIFY2(clock.elapsed() < 4000, qPrintable(QString::number(clock.elapsed()))); // not the 5 s limits
        const QString text = error->toString();
        QVERIFY2(text.startsWith(QStringLiteral("ApiError [bad response]: ")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("16 MiB (16777216 bytes)")), qPrintable(text));
        QVERIFY2(text.contains(QString::number(status)), qPrintable(text));
        QVERIFY(error->responseBody().isNone());
        QVERIFY(!text.contains(QStringLiteral("secret")));
    }

    void undeclaredBodyPastTheCapIsCutOff()
    {
        // Far more than the client may read.
        const qint64 total = 16 * ApiClient::kMaxResponseBodyBytes;
        UndeclaredLengthServer server(total);
        ApiClient client(QString(), server.baseUrl(), QString(), 5000, 5000);

        const auto error = errorOf<ApiError>(client.get(QStringLiteral("/x")));

        QVERIFY(error);
        QCOMPARE(error->kind(), ApiError::Kind::BadResponse);
        QCOMPARE(error->statusCode(), std::optional<int>(200));
        QVERIFY2(error->toString().contains(QStringLiteral("16 MiB")), qPrintable(error->toString()));
        // The client hung up long before the end.
        QTRY_VERIFY_WITH_TIMEOUT(server.cutOffAt() >= 0, 30000);
        qInfo("server had written %lld MiB when the client hung up", server.cutOffAt() / (1024 * 1024));
        // Past the cap only by the read-ahead and the sockets' buffers, however
        // busy the machine: the client holds no more than that.
        QVERIFY2(server.cutOffAt() < 2 * ApiClient::kMaxResponseBodyBytes,
                 qPrintable(QString::number(server.cutOffAt())));
    }

    void bodyAtTheCapIsAccepted()
    {
        RecordingServer server;
        server.respondWith(ScriptedResponse::raw(200, QByteArray(ApiClient::kMaxResponseBodyBytes, 'a')));
        ApiClient client(QString(), server.baseUrl());

        const ApiResponse response = awaitTask(client.get(QStringLiteral("/x")));

        QCOMPARE(response.body.text().size(), ApiClient::kMaxResponseBodyBytes);
    }

    void dotSegmentIsRefusedBeforeAnyRequest_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("segment");
        QTest::newRow("dot") << "/v1/app/devices/./summary" << ".";
        QTest::newRow("two dots") << "/v1/app/devices/../summary" << "..";
        QTest::newRow("encoded dot") << "/v1/app/devices/%2e/summary" << ".";
        QTest::newRow("encoded two dots") << "/v1/app/devices/%2E%2e/summary" << "..";
        QTest::newRow("half encoded") << "/v1/app/devices/.%2E/control" << "..";
        QTest::newRow("last segment") << "/v1/app/devices/.." << "..";
    }
    void dotSegmentIsRefusedBeforeAnyRequest()
    {
        QFETCH(QString, path);
        QFETCH(QString, segment);
        RecordingServer server;
        ApiClient client(QStringLiteral("k1"), server.baseUrl(), QStringLiteral("t1"));

        const auto getError = errorOf<ApiError>(client.get(path));
        const auto postError = errorOf<ApiError>(client.post(path, QJsonObject{{"a", 1}}));

        for (const auto &error : {getError, postError}) {
            QVERIFY(error);
            QCOMPARE(error->kind(), ApiError::Kind::Unknown);
            QVERIFY(!error->statusCode());
            QVERIFY2(error->message()->contains(QLatin1Char('"') + segment + QLatin1Char('"')),
                     qPrintable(*error->message()));
            QVERIFY2(error->message()->contains(QStringLiteral("not sent")), qPrintable(*error->message()));
        }
        QTest::qWait(50);
        QVERIFY(server.requests().isEmpty());
    }

    void dotsWithinASegmentAreSent_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("three dots") << "/v1/app/devices/.../summary";
        QTest::newRow("dots inside") << "/v1/app/devices/a..b/summary";
        QTest::newRow("leading dot") << "/v1/app/devices/.hub/summary";
        QTest::newRow("encoded percent before 2E") << "/v1/app/devices/%252E/summary";
    }
    void dotsWithinASegmentAreSent()
    {
        QFETCH(QString, path);
        RecordingServer server;
        ApiClient client(QString(), server.baseUrl());

        awaitTask(client.get(path));

        QCOMPARE(server.lastRequest().path, path.toUtf8());
    }

    void unansweredConnectIsConnectionTimeout()
    {
        FullBacklogListener listener;
        ApiClient client(QString(), listener.baseUrl(), QString(), 300, 5000);
        QElapsedTimer clock;
        clock.start();

        const auto error = errorOf<ApiError>(client.get(QStringLiteral("/x")));

        QVERIFY(error);
        QCOMPARE(error->kind(), ApiError::Kind::ConnectionTimeout);
        QVERIFY(clock.elapsed() >= 250); // coarse timers may fire 5 % early
        QVERIFY(clock.elapsed() < 4000);
        QVERIFY(error->toString().startsWith(QStringLiteral("ApiError [connection timeout]: ")));
        QVERIFY(error->message()->contains(QStringLiteral("connect time limit of 300 ms")));
    }

    void untrustedCertificateIsBadCertificate()
    {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(QSslCertificate(QByteArray(kSelfSignedCert)));
        tls.setPrivateKey(QSslKey(QByteArray(kSelfSignedKey), QSsl::Ec));
        QVERIFY(!tls.privateKey().isNull());
        QSslServer server;
        server.setSslConfiguration(tls);
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        ApiClient client(QStringLiteral("k1"),
                         QStringLiteral("https://127.0.0.1:%1").arg(server.serverPort()),
                         QStringLiteral("secret-token"), 3000, 3000);

        const auto error = errorOf<ApiError>(client.get(QStringLiteral("/x")));

        QVERIFY(error);
        QCOMPARE(error->kind(), ApiError::Kind::BadCertificate);
        QVERIFY(error->toString().startsWith(QStringLiteral("ApiError [bad certificate]: ")));
        QVERIFY(!error->toString().contains(QStringLiteral("secret")));
    }

    void requestOutlivesItsClient()
    {
        RecordingServer server;
        server.respondWith(ScriptedResponse::json(200, QJsonObject{{"ok", true}}));
        auto client = std::make_unique<ApiClient>(QString(), server.baseUrl());
        QCoro::Task<ApiResponse> pending = client->get(QStringLiteral("/x"));
        client.reset();

        const ApiResponse response = awaitTask(std::move(pending));

        QCOMPARE(response.body.json().toObject().value("ok").toBool(), true);
    }
};

QTEST_GUILESS_MAIN(TestApiClient)
#include "tst_api_client.moc"
