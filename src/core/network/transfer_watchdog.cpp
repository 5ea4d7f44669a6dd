#include "core/network/transfer_watchdog.h"

#include <QNetworkReply>

TransferWatchdog::TransferWatchdog(QNetworkReply *reply, int connectTimeoutMs, int receiveTimeoutMs)
    : QObject(reply), m_reply(reply)
{
    m_connectTimer.setSingleShot(true);
    m_receiveTimer.setSingleShot(true);
    m_connectTimer.setInterval(connectTimeoutMs);
    m_receiveTimer.setInterval(receiveTimeoutMs);
    connect(&m_connectTimer, &QTimer::timeout, this, [this] { expire(Limit::Connect); });
    connect(&m_receiveTimer, &QTimer::timeout, this, [this] { expire(Limit::Receive); });

    connect(reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64) {
        if (sent > 0)
            connectionUp();
    });
    connect(reply, &QNetworkReply::requestSent, this, &TransferWatchdog::dataExpected);
    connect(reply, &QNetworkReply::metaDataChanged, this, &TransferWatchdog::dataExpected);
    connect(reply, &QNetworkReply::readyRead, this, &TransferWatchdog::dataExpected);
    connect(reply, &QNetworkReply::downloadProgress, this, &TransferWatchdog::dataExpected);
    connect(reply, &QNetworkReply::redirected, this, &TransferWatchdog::dataExpected);
    connect(reply, &QNetworkReply::finished, this, [this] {
        m_connectTimer.stop();
        m_receiveTimer.stop();
    });

    if (connectTimeoutMs > 0 && !reply->isFinished())
        m_connectTimer.start();
}

void TransferWatchdog::connectionUp()
{
    m_connectTimer.stop();
}

void TransferWatchdog::dataExpected()
{
    connectionUp();
    if (m_receiveTimer.interval() > 0 && !m_reply->isFinished())
        m_receiveTimer.start();
}

void TransferWatchdog::expire(Limit limit)
{
    if (m_reply->isFinished())
        return;
    m_expired = limit;
    m_connectTimer.stop();
    m_receiveTimer.stop();
    // Emits finished synchronously; the awaiting coroutine may run to its
    // end inside this call. It only deleteLater()s the reply (and with it
    // this watchdog), so nothing here is destroyed underneath us.
    m_reply->abort();
}
