#include "app/feed_waker.h"

#include "app/providers/dashboard_providers.h"
#include "app/providers/rwa_providers.h"
#include "core/state/cells.h"

#include <QNetworkInformation>

FeedWaker::FeedWaker(Scope &scope, QObject *parent) : QObject(parent), m_scope(&scope)
{
    m_tick.setInterval(kTick);
    m_tick.setTimerType(Qt::VeryCoarseTimer);
    connect(&m_tick, &QTimer::timeout, this, &FeedWaker::checkForSleep);
    m_steady.start();
    m_wallAtTick = QDateTime::currentMSecsSinceEpoch();
    m_tick.start();
}

void FeedWaker::listenToNetwork()
{
    if (!QNetworkInformation::loadDefaultBackend())
        return; // no backend here: the retry waits alone bring the feeds back
    QNetworkInformation *network = QNetworkInformation::instance();
    if (!network || !network->supports(QNetworkInformation::Feature::Reachability))
        return;
    const auto down = [](QNetworkInformation::Reachability r) {
        return r == QNetworkInformation::Reachability::Disconnected
            || r == QNetworkInformation::Reachability::Local;
    };
    m_networkDown = down(network->reachability());
    connect(network, &QNetworkInformation::reachabilityChanged, this,
            [this, down](QNetworkInformation::Reachability reachability) {
                const bool wasDown = m_networkDown;
                m_networkDown = down(reachability);
                if (wasDown && !m_networkDown)
                    wake();
            });
}

void FeedWaker::wake()
{
    if (!m_scope)
        return;
    m_scope->invalidate(dashboardSummaryProvider);
    m_scope->invalidate(rwaSummaryProvider);
}

bool FeedWaker::slept(qint64 wallMs, qint64 steadyMs)
{
    return wallMs - steadyMs > std::chrono::milliseconds(kSleepSlack).count();
}

void FeedWaker::checkForSleep()
{
    const qint64 wallNow = QDateTime::currentMSecsSinceEpoch();
    const qint64 steadyMs = m_steady.restart();
    const qint64 wallMs = wallNow - m_wallAtTick;
    m_wallAtTick = wallNow;
    if (slept(wallMs, steadyMs))
        wake();
}
