/*
 * Keeps the connection view current from three sources: feed health, network state and the shown
 * summary. Each watcher stores its part in m_inputs and calls rebuild, which derives the whole
 * view anew with the current time; publish then runs or stops the one-second tick and announces a
 * changed view.
 */
#include "features/connection/connection_model.h"

#include "app/providers/dashboard_providers.h"
#include "app/providers/rwa_providers.h"
#include "features/common/view_update.h"

#include <chrono>

ConnectionModel::ConnectionModel(QObject *parent) : ScreenModel(parent)
{
    m_tick.setInterval(std::chrono::seconds(1));
    connect(&m_tick, &QTimer::timeout, this, &ConnectionModel::rebuild);
    watch(summaryHealthProvider, [this](const FeedHealth &health) {
        m_inputs.health = health;
        rebuild();
    });
    watch(networkDownProvider, [this](bool down) {
        m_inputs.networkDown = down;
        rebuild();
    });
    watchShownSummary(FeedKeep::KeepLast, m_inputs.shown, [this] { rebuild(); });
}

void ConnectionModel::rebuild()
{
    // The clock is an input too, so a tick can change the view while m_inputs stays the same.
    publish(connection::buildView(m_inputs, QDateTime::currentDateTime()));
}

void ConnectionModel::publish(connection::ConnectionView next)
{
    // The texts count seconds only while the bar is up: a page that is fine draws nothing.
    if (next.shown != m_tick.isActive())
        next.shown ? m_tick.start() : m_tick.stop();
    // Comes last because it moves `next` away, after its `shown` flag has set the timer.
    updateIfChanged(m_view, std::move(next), this, &ConnectionModel::viewChanged);
}

void ConnectionModel::retryNow()
{
    if (Scope *cells = scope())
        refetchHubFeeds(*cells);
}
