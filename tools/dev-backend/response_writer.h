#pragma once

#include <QByteArray>

class QTcpSocket;

// Writes HTTP/1.1 answers straight to the socket, so that faults can shape
// every byte of them.
namespace response_writer {

QByteArray head(int status, const QByteArray &contentType, qint64 contentLength, bool close);

// The head at once, then the body one byte every intervalMs; stops when the
// socket goes away.
void trickle(QTcpSocket *socket, const QByteArray &head, const QByteArray &body, int intervalMs, bool close);

// A JSON object body grown to exactly `bytes` by a "padding" entry, still
// the same object to a reader; cut to `bytes` when it is longer already.
QByteArray padded(const QByteArray &jsonObject, qint64 bytes);

} // namespace response_writer
