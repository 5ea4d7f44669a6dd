/*
 * Accepts loopback connections, cuts the incoming bytes into HTTP requests, records them and sends
 * back what the current handler returns. Bytes collect in a buffer per connection until
 * takeRequest finds a whole request; serve then records it, asks the handler and passes the
 * response to answer, at once or after its delay. Those two share one flag per connection that
 * holds back further output after a stall, a silence or a hang-up, and while a body trickles. It
 * runs from socket and timer signals, so a test must keep the event loop turning.
 */
#include "recording_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QTimer>

QByteArray RecordedRequest::header(QByteArrayView name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

// Tells a header that is missing from one sent with an empty value; header() returns an empty
// array for both.
bool RecordedRequest::hasHeader(QByteArrayView name) const
{
    for (const auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QList<QByteArray> RecordedRequest::headerNames() const
{
    QList<QByteArray> names;
    for (const auto &header : headers)
        names << header.first.toLower();
    return names;
}

QJsonObject RecordedRequest::jsonBody() const
{
    return QJsonDocument::fromJson(body).object();
}

ScriptedResponse ScriptedResponse::json(int status, const QJsonValue &body)
{
    ScriptedResponse response;
    response.status = status;
    response.headers = {{"Content-Type", "application/json"}};
    // Wrapped and cut out again so scalars can be sent too.
    const QByteArray list = QJsonDocument(QJsonArray{body}).toJson(QJsonDocument::Compact);
    // Drops the outer brackets: for the value true the list is "[true]", 6 bytes, and mid(1, 4)
    // leaves "true".
    response.body = list.mid(1, list.size() - 2);
    return response;
}

ScriptedResponse ScriptedResponse::raw(int status, QByteArray body, QByteArray contentType)
{
    ScriptedResponse response;
    response.status = status;
    // An empty content type leaves the header out altogether instead of sending it blank.
    if (!contentType.isEmpty())
        response.headers = {{"Content-Type", contentType}};
    response.body = std::move(body);
    return response;
}

ScriptedResponse ScriptedResponse::redirect(int status, QByteArray location)
{
    ScriptedResponse response;
    response.status = status;
    response.headers = {{"Location", std::move(location)}};
    return response;
}

ScriptedResponse ScriptedResponse::neverAnswer()
{
    ScriptedResponse response;
    response.mode = Mode::NeverAnswer;
    return response;
}

ScriptedResponse ScriptedResponse::stallBody(int status, QByteArray body, qsizetype sentBytes)
{
    ScriptedResponse response = raw(status, std::move(body), "application/json");
    response.mode = Mode::StallBody;
    response.stallAfter = sentBytes;
    return response;
}

ScriptedResponse ScriptedResponse::hangup()
{
    ScriptedResponse response;
    response.mode = Mode::Hangup;
    return response;
}

ScriptedResponse ScriptedResponse::trickle(int status, QByteArray body, int everyMs)
{
    ScriptedResponse response = raw(status, std::move(body), "application/json");
    response.mode = Mode::Trickle;
    response.trickleMs = everyMs;
    return response;
}

RecordingServer::RecordingServer()
{
    // Set before listening, so there is a handler to call from the first request on.
    respondWith(ScriptedResponse::json(200, QJsonObject()));
    QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
        // One signal can stand for several waiting connections, so take them until none is left.
        while (QTcpSocket *socket = m_server.nextPendingConnection())
            serve(socket);
    });
    m_server.listen(QHostAddress::LocalHost, 0);
    m_clock.start();
}

RecordingServer::~RecordingServer()
{
    m_server.close();
}

QString RecordingServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

void RecordingServer::respondWith(const ScriptedResponse &response)
{
    // The lambda keeps its own copy of the response and gives it to every request until the
    // handler is replaced.
    m_handler = [response](const RecordedRequest &) { return response; };
}

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 307: return "Temporary Redirect";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 422: return "Unprocessable Entity";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

// Parses one complete request off the front of `buffer`; false while more
// bytes are needed.
bool takeRequest(QByteArray &buffer, RecordedRequest &request)
{
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return false;
    // Splitting at '\n' leaves a '\r' at the line ends, which trimmed() removes here and in the
    // loop below.
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    const QList<QByteArray> requestLine = lines.constFirst().trimmed().split(' ');
    if (requestLine.size() < 2)
        return false;

    RecordedRequest parsed;
    parsed.method = requestLine.at(0);
    parsed.target = requestLine.at(1);
    const qsizetype question = parsed.target.indexOf('?');
    parsed.path = question < 0 ? parsed.target : parsed.target.left(question);
    if (question >= 0)
        parsed.query = QUrlQuery(QString::fromLatin1(parsed.target.mid(question + 1)));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            parsed.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    // Without a Content-Length the lookup is empty and converts to 0, so the request ends with its
    // blank line.
    const qsizetype length = parsed.header("Content-Length").toLongLong();
    // The 4 is the blank-line mark "\r\n\r\n". With headEnd 60 and a length of 12, the body starts
    // at 64 and the request ends at 76; until 76 bytes are there the buffer stays untouched and is
    // parsed anew on the next read.
    const qsizetype total = headEnd + 4 + length;
    if (buffer.size() < total)
        return false;
    parsed.body = buffer.mid(headEnd + 4, length);
    // Removes just this request, so bytes of a following one stay for the next call.
    buffer.remove(0, total);
    request = std::move(parsed);
    return true;
}

} // namespace

void RecordingServer::serve(QTcpSocket *socket)
{
    // Sockets are children of the server and close with it.
    auto buffer = std::make_shared<QByteArray>();
    auto silent = std::make_shared<bool>(false);
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer, silent] {
        buffer->append(socket->readAll());
        RecordedRequest request;
        // One read may bring part of a request or several at once, so parse until no whole one is
        // left or the connection falls silent.
        while (!*silent && takeRequest(*buffer, request)) {
            request.receivedAtMs = m_clock.elapsed();
            m_requests.append(request);
            // The index, not a reference, travels to answer: the list may grow and move its
            // elements before a delayed answer is due.
            const qsizetype index = m_requests.size() - 1;
            const ScriptedResponse response = m_handler(request);
            if (response.delayMs > 0) {
                // With the socket as context, the timer's call is dropped if the socket is
                // destroyed first; the request then keeps answeredAtMs at -1.
                QTimer::singleShot(response.delayMs, socket, [this, socket, index, response, silent] {
                    answer(socket, index, response, silent);
                });
                continue;
            }
            answer(socket, index, response, silent);
        }
    });
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
}

void RecordingServer::answer(QTcpSocket *socket, qsizetype index, const ScriptedResponse &response,
                             const std::shared_ptr<bool> &silent)
{
    // A delayed answer can come due after an earlier response silenced the connection; it is
    // dropped and its request still counts as pending.
    if (*silent)
        return;
    if (response.mode == ScriptedResponse::Mode::NeverAnswer) {
        *silent = true;
        return;
    }
    // Stamped after the NeverAnswer return and before the hang-up, so a hang-up counts as answered
    // and silence does not. For a stalled or trickled body this is when the head goes out.
    m_requests[index].answeredAtMs = m_clock.elapsed();
    if (response.mode == ScriptedResponse::Mode::Hangup) {
        *silent = true;
        socket->disconnectFromHost();
        return;
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' '
        + reasonPhrase(response.status) + "\r\n";
    for (const auto &[name, value] : response.headers)
        head += name + ": " + value + "\r\n";
    // The length is that of the whole body even when less is sent: with 100 bytes and stallAfter
    // 40, the client is promised 100, gets 40 and keeps waiting.
    head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n\r\n";
    if (response.mode == ScriptedResponse::Mode::StallBody) {
        socket->write(head + response.body.left(response.stallAfter));
        *silent = true;
        return;
    }
    if (response.mode == ScriptedResponse::Mode::Trickle) {
        socket->write(head);
        *silent = true; // nothing else on this connection until the body is through
        // Child of the socket, so a client that disconnects midway ends the ticking too.
        auto *ticker = new QTimer(socket);
        auto sent = std::make_shared<qsizetype>(0);
        // The response is captured by value because the caller's object is gone by the first tick.
        // A 3-byte body at 50 ms goes out at about 50, 100 and 150 ms, and the third tick also
        // lifts the silence; an empty body ends on the first tick.
        QObject::connect(ticker, &QTimer::timeout, socket, [socket, ticker, sent, silent, response] {
            if (*sent < response.body.size())
                socket->write(response.body.mid((*sent)++, 1));
            if (*sent >= response.body.size()) {
                ticker->deleteLater();
                *silent = false;
            }
        });
        ticker->start(response.trickleMs);
        return;
    }
    socket->write(head + response.body);
}

int RecordingServer::pendingAnswers() const
{
    int pending = 0;
    for (const RecordedRequest &request : m_requests)
        pending += request.answeredAtMs < 0 ? 1 : 0;
    return pending;
}

quint16 unusedLoopbackPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    // Read before close(), after which serverPort() would return 0.
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}
