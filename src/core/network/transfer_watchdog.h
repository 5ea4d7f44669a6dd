#pragma once

#include <QObject>
#include <QTimer>

class QNetworkReply;

// Applies a connect limit and a receive limit to one reply and aborts it
// when one runs out, remembering which. Qt's own transfer timeout restarts on
// any progress in either direction, so it cannot tell a server that never
// accepted the connection from one that went quiet; these two phases can.
//
// - Connect limit: from the start until the connection is known to exist:
//   the request has been written (QNetworkReply::requestSent), upload bytes
//   left, or any response data arrived. It therefore covers the wait for a
//   free pooled connection, the host lookup, TCP connect and TLS handshake.
// - Receive limit: from requestSent until the first response data, then
//   restarted by every later piece (headers, body bytes, a redirect).
// - While a request body is being uploaded neither limit runs (no send limit).
// - Deadline: from the start to the end, whatever arrives meanwhile, so a
//   server that trickles its answer cannot hold the request for ever.
// - Body size: a response whose declared length or received bytes pass it
//   is aborted at once instead of being read to the end.
//
// A limit of 0 or less is no limit. The watchdog is a child of the reply and
// lives as long as it does.
class TransferWatchdog : public QObject
{
public:
    enum class Limit { None, Connect, Receive, Deadline, BodySize };

    TransferWatchdog(QNetworkReply *reply, int connectTimeoutMs, int receiveTimeoutMs,
                     int deadlineMs = 0, qint64 maxBodyBytes = 0);

    // The limit that ran out and aborted the reply, or None.
    Limit expired() const noexcept { return m_expired; }

private:
    void connectionUp();
    void dataExpected();
    void checkBodySize(qint64 bytes);
    void expire(Limit limit);

    QNetworkReply *m_reply;
    QTimer m_connectTimer;
    QTimer m_receiveTimer;
    QTimer m_deadlineTimer;
    qint64 m_maxBodyBytes;
    Limit m_expired = Limit::None;
};
