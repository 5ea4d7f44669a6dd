/*
 * Builds the head of an HTTP/1.1 answer, sends an answer slowly on a timer, and grows or cuts JSON
 * bodies to a wanted size. The functions share no state. The content length in the head comes from
 * the caller and is not checked against a body, so a body resized by padded() has to be measured
 * afterwards.
 */
#include "response_writer.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace {

QByteArray reasonPhrase(int status)
{
    // A status outside the list still gets a phrase: 418 becomes "HTTP/1.1 418 Status".
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 409: return "Conflict";
    case 422: return "Unprocessable Entity";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return "Status";
    }
}

} // namespace

namespace response_writer {

QByteArray head(int status, const QByteArray &contentType, qint64 contentLength, bool close)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    if (!contentType.isEmpty())
        out += "Content-Type: " + contentType + "\r\n";
    out += "Content-Length: " + QByteArray::number(contentLength) + "\r\n";
    out += close ? "Connection: close\r\n" : "Connection: keep-alive\r\n";
    out += "Cache-Control: no-store\r\n\r\n";
    return out;
}

void trickle(QTcpSocket *socket, const QByteArray &head, const QByteArray &body, int intervalMs, bool close)
{
    socket->write(head);
    // Owned by the socket, so it stops with the connection.
    auto *timer = new QTimer(socket);
    timer->setInterval(intervalMs);
    // The count lives on the heap because a by-value capture is const inside the lambda.
    auto sent = std::make_shared<qsizetype>(0);
    QObject::connect(timer, &QTimer::timeout, socket, [socket, timer, body, sent, close] {
        if (*sent < body.size()) {
            socket->write(body.mid(*sent, 1));
            ++*sent;
        }
        // Checked in the same tick as the last write, so a 5-byte body ends on the fifth tick and
        // an empty one on the first.
        if (*sent >= body.size()) {
            timer->stop();
            timer->deleteLater();
            if (close)
                socket->disconnectFromHost();
        }
    });
    timer->start();
}

QByteArray padded(const QByteArray &jsonObject, qint64 bytes)
{
    const QByteArray empty = "{}";
    const bool isEmpty = jsonObject == empty;
    const QByteArray open = "{\"padding\":\"";
    const QByteArray close = isEmpty ? "\"}" : "\",";
    const QByteArray rest = isEmpty ? QByteArray() : jsonObject.mid(1);
    // For {"a":1} and 30 bytes, 12 + 2 + 6 are taken, leaving 10 fill characters.
    const qint64 fill = bytes - (open.size() + close.size() + rest.size());
    // An object with no room for the entry gets trailing spaces instead: {} at 10 bytes gains 8.
    if (!jsonObject.startsWith('{') || fill < 0)
        return jsonObject.left(bytes).leftJustified(bytes, ' ');
    return open + QByteArray(fill, 'x') + close + rest;
}

} // namespace response_writer
