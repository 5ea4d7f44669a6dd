#pragma once

#include <algorithm>
#include <QByteArray>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QTcpServer>
#include <QUrlQuery>

#include <functional>
#include <memory>

// A small HTTP/1.1 peer on 127.0.0.1 (random port) for integration tests.
// It records every request exactly as it arrived (header order and case
// kept, path still percent-encoded) and answers with scripted responses.
// Built on QTcpServer rather than QHttpServer so a test can also make it
// stall, stay silent or hang up. Request bodies must carry Content-Length
// (QNetworkAccessManager always sends it); connections are kept alive.
//
//   RecordingServer server;
//   server.respondWith(ScriptedResponse::json(200, QJsonObject{{"ok", true}}));
//   ApiClient client("key", server.baseUrl());
//   ... server.lastRequest().header("x-app-key") ...

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

struct RecordedRequest
{
    QByteArray method;
    QByteArray target; // as on the request line: "/v1/x?n=120"
    QByteArray path;   // target before "?", still percent-encoded
    QUrlQuery query;
    HeaderList headers; // in the order received, names as sent
    QByteArray body;
    qint64 receivedAtMs = -1; // since the server started
    qint64 answeredAtMs = -1; // when the answer (or hang-up) went out; -1 while pending or silent

    // First header of that name (any case); empty when missing.
    QByteArray header(QByteArrayView name) const;
    bool hasHeader(QByteArrayView name) const;
    // Header names in order, lower-cased.
    QList<QByteArray> headerNames() const;
    // The body parsed as a JSON object (empty when it is not one).
    QJsonObject jsonBody() const;
};

struct ScriptedResponse
{
    enum class Mode {
        Answer,      // status, headers and body
        NeverAnswer, // read the request, then stay silent with the connection open
        StallBody,   // status, headers and the first `stallAfter` body bytes, then silence
        Hangup,      // close the connection without answering
        Trickle,     // status and headers, then the body one byte every `trickleMs`
    };

    int status = 200;
    HeaderList headers; // Content-Length is added
    QByteArray body;
    Mode mode = Mode::Answer;
    qsizetype stallAfter = 0;
    int delayMs = 0; // a slow server: act on the request only after this long
    int trickleMs = 0;

    ScriptedResponse after(int milliseconds) const
    {
        ScriptedResponse delayed = *this;
        delayed.delayMs = milliseconds;
        return delayed;
    }

    static ScriptedResponse json(int status, const QJsonValue &body);
    static ScriptedResponse raw(int status, QByteArray body,
                                QByteArray contentType = QByteArrayLiteral("text/plain"));
    static ScriptedResponse redirect(int status, QByteArray location);
    static ScriptedResponse neverAnswer();
    static ScriptedResponse stallBody(int status, QByteArray body, qsizetype sentBytes);
    static ScriptedResponse hangup();
    static ScriptedResponse trickle(int status, QByteArray body, int everyMs);
};

class RecordingServer
{
public:
    using Handler = std::function<ScriptedResponse(const RecordedRequest &)>;

    RecordingServer(); // listening on 127.0.0.1; answers 200 {} until told otherwise
    ~RecordingServer();

    bool isListening() const { return m_server.isListening(); }
    quint16 port() const { return m_server.serverPort(); }
    QString baseUrl() const; // "http://127.0.0.1:<port>"

    void setHandler(Handler handler) { m_handler = std::move(handler); }
    void respondWith(const ScriptedResponse &response);

    const QList<RecordedRequest> &requests() const { return m_requests; }
    // How many requests so far had a path ending in `pathEnd` ("/summary").
    int requestsEndingWith(const QByteArray &pathEnd) const
    {
        return int(std::count_if(m_requests.cbegin(), m_requests.cend(),
                                 [&pathEnd](const RecordedRequest &r) { return r.path.endsWith(pathEnd); }));
    }
    // Requests not answered yet (delayed or never answered).
    int pendingAnswers() const;
    // The clock of receivedAtMs / answeredAtMs.
    qint64 elapsedMs() const { return m_clock.elapsed(); }
    RecordedRequest lastRequest() const { return m_requests.isEmpty() ? RecordedRequest{} : m_requests.last(); }

private:
    void serve(QTcpSocket *socket);
    void answer(QTcpSocket *socket, qsizetype index, const ScriptedResponse &response,
                const std::shared_ptr<bool> &silent);

    QTcpServer m_server;
    QElapsedTimer m_clock;
    Handler m_handler;
    QList<RecordedRequest> m_requests;
};

// A loopback port on which nothing listens (bound, then released).
quint16 unusedLoopbackPort();
