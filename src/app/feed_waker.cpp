/*
 * Refetches the hub's feeds when the computer wakes from sleep or the network returns, instead of
 * leaving them to their retry waits. Sleep is found by comparing two clocks on a timer. Network
 * changes go through networkDownProvider: one part writes the cell, and the constructor's watch
 * reacts to it.
 */
#include "app/feed_waker.h"

#include "app/providers/dashboard_providers.h"
#include "app/providers/feed_health.h"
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
    // Read before watching, so the first change has a state to compare with; only a turn from down
    // to up wakes the feeds.
    m_networkDown = scope.read(networkDownProvider);
    m_network = scope.watch(networkDownProvider, [this](bool down) {
        const bool wasDown = m_networkDown;
        m_networkDown = down;
        if (wasDown && !down)
            wake();
    });
}

void FeedWaker::listenToNetworkOnceFeedsFail()
{
    if (!m_scope)
        return;
    // A feed that is failing already may bring no further change to wait for, so listening starts
    // at once.
    if (m_scope->read(summaryHealthProvider).failing()) {
        listenToNetwork();
        return;
    }
    m_health = m_scope->watch(summaryHealthProvider, [this](const FeedHealth &health) {
        if (!health.failing())
            return;
        m_health.cancel();
        // Not from inside the cell's notification: the plugin writes a cell.
        QTimer::singleShot(0, this, &FeedWaker::listenToNetwork);
    });
}

void FeedWaker::listenToNetwork()
{
    if (m_listening)
        return;
    // Set before the backend is loaded, so a failed attempt is not repeated by later calls.
    m_listening = true;
    m_health.cancel();
    if (!QNetworkInformation::loadDefaultBackend())
        return; // no backend here: the retry waits alone bring the feeds back
    QNetworkInformation *network = QNetworkInformation::instance();
    if (!network || !network->supports(QNetworkInformation::Feature::Reachability))
        return;
    // Unknown reachability counts as up; only Disconnected and Local count as down.
    const auto down = [](QNetworkInformation::Reachability r) {
        return r == QNetworkInformation::Reachability::Disconnected
            || r == QNetworkInformation::Reachability::Local;
    };
    const auto tell = [this, down](QNetworkInformation::Reachability reachability) {
        if (m_scope)
            m_scope->set(networkDownProvider, down(reachability));
    };
    // The signal reports changes only, so the present state is written first.
    tell(network->reachability());
    connect(network, &QNetworkInformation::reachabilityChanged, this, tell);
}

void FeedWaker::wake()
{
    if (!m_scope)
        return;
    refetchHubFeeds(*m_scope);
}

// The steady clock may stand still during sleep while the wall clock moves on: 60000 ms against
// 20000 leaves 40000 to compare with the slack. A wall clock set back gives a negative difference
// and no wake.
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
