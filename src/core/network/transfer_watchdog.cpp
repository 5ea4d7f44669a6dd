/*
 * Turns the signals of one network reply into phases and aborts the reply when a time or size
 * limit is passed. Connect and deadline timers start at once; the first sign of a connection ends
 * the connect phase, and each sign of an answer restarts the receive timer. All limits end in
 * expire(), which records the cause before aborting.
 */
#include "core/network/transfer_watchdog.h"

#include <QNetworkReply>
#include <QNetworkRequest>

TransferWatchdog::TransferWatchdog(QNetworkReply *reply, int connectTimeoutMs, int receiveTimeoutMs,
                                   int deadlineMs, qint64 maxBodyBytes)
    : QObject(reply), m_reply(reply), m_maxBodyBytes(maxBodyBytes)
{
    m_connectTimer.setSingleShot(true);
    m_receiveTimer.setSingleShot(true);
    m_deadlineTimer.setSingleShot(true);
    m_connectTimer.setInterval(connectTimeoutMs);
    m_receiveTimer.setInterval(receiveTimeoutMs);
    m_deadlineTimer.setInterval(deadlineMs);
    connect(&m_connectTimer, &QTimer::timeout, this, [this] { expire(Limit::Connect); });
    connect(&m_receiveTimer, &QTimer::timeout, this, [this] { expire(Limit::Receive); });
    connect(&m_deadlineTimer, &QTimer::timeout, this, [this] { expire(Limit::Deadline); });

    // Sent bytes prove the connection but do not start the receive timer, so a long upload is
    // bounded by the deadline alone.
    connect(reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64) {
        if (sent > 0)
            connectionUp();
    });
    connect(reply, &QNetworkReply::requestSent, this, &TransferWatchdog::dataExpected);
    connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
        dataExpected();
        // A declared length over the limit aborts the reply before its body has arrived; without
        // the header, the received bytes are what counts.
        const QVariant declared = m_reply->header(QNetworkRequest::ContentLengthHeader);
        if (declared.isValid())
            checkBodySize(declared.toLongLong());
    });
    // A reply with a bounded read buffer tells no progress until it is
    // read; what it holds is the body so far.
    connect(reply, &QNetworkReply::readyRead, this, [this] {
        dataExpected();
        checkBodySize(m_reply->bytesAvailable());
    });
    connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64) {
        dataExpected();
        checkBodySize(received);
    });
    // A redirect counts as received data: the connect timer is not started again, so connecting to
    // the new target falls under the receive limit.
    connect(reply, &QNetworkReply::redirected, this, &TransferWatchdog::dataExpected);
    connect(reply, &QNetworkReply::finished, this, [this] {
        m_connectTimer.stop();
        m_receiveTimer.stop();
        m_deadlineTimer.stop();
    });

    if (!reply->isFinished()) {
        if (connectTimeoutMs > 0)
            m_connectTimer.start();
        if (deadlineMs > 0)
            m_deadlineTimer.start();
    }
}

void TransferWatchdog::connectionUp()
{
    m_connectTimer.stop();
}

void TransferWatchdog::dataExpected()
{
    connectionUp();
    // Starting a running QTimer restarts it, so this measures silence between pieces, not total
    // time.
    if (m_receiveTimer.interval() > 0 && !m_reply->isFinished())
        m_receiveTimer.start();
}

void TransferWatchdog::checkBodySize(qint64 bytes)
{
    // The limit itself is still allowed: with 100, a body of 100 bytes passes and 101 aborts.
    if (m_maxBodyBytes > 0 && bytes > m_maxBodyBytes)
        expire(Limit::BodySize);
}

void TransferWatchdog::expire(Limit limit)
{
    if (m_reply->isFinished())
        return;
    // Must be set before abort(), because code resumed inside that call may already ask expired()
    // for the reason.
    m_expired = limit;
    m_connectTimer.stop();
    m_receiveTimer.stop();
    m_deadlineTimer.stop();
    // Emits finished synchronously; the awaiting coroutine may run to its
    // end inside this call. It only deleteLater()s the reply (and with it
    // this watchdog), so nothing here is destroyed underneath us.
    m_reply->abort();
}
