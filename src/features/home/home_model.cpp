/*
 * Keeps the latest summary and oracle values in m_inputs and, on a change of either, builds a
 * whole new view and publishes it to QML. Refreshing runs beside this as a coroutine that only
 * restarts the summary feed and times the spinner.
 */
#include "features/home/home_model.h"

#include "app/app_providers.h"
#include "app/app_router.h"
#include "app/device_state.h"
#include "app/providers/dashboard_providers.h"
#include "app/providers/rwa_providers.h"
#include "features/common/view_update.h"

#include <QCoroTimer>
#include <QPointer>

#include <chrono>

HomeModel::HomeModel(QObject *parent) : ScreenModel(parent)
{
    watchShownSummary(FeedKeep::KeepLast, m_inputs.shown, [this] { rebuild(); });
    watchHubOracle(FeedKeep::KeepLast, [this](std::optional<RwaSummary> oracle, const RwaFeedValue &) {
        m_inputs.oracle = std::move(oracle);
        rebuild();
    });
}

void HomeModel::rebuild()
{
    // Ages are taken against the clock of this rebuild; they do not tick between rebuilds.
    publish(home::buildView(m_inputs, QDateTime::currentDateTime()));
}

void HomeModel::publish(home::HomeView next)
{
    // The cards must be copied out first, because the next line moves from `next`.
    m_cards.setRows(next.cards);
    updateIfChanged(m_view, std::move(next), this, &HomeModel::viewChanged);
}

void HomeModel::refresh()
{
    runRefresh();
}

void HomeModel::refreshFromKeyboard()
{
    // Only the keyboard path has this check; refresh() during a running one starts the spinner
    // time again.
    if (!m_refreshing)
        runRefresh();
}

QCoro::Task<> HomeModel::runRefresh()
{
    const PageGuard<HomeModel> self(this);
    // With refreshes at 0 and 80 ms, the first wakes at 120 ms, finds a newer generation and
    // leaves; the second ends the spinner at about 200 ms.
    const quint64 generation = ++m_refreshGeneration;
    updateIfChanged(m_refreshing, true, this, &HomeModel::refreshingChanged);
    // Only the summary feed restarts; the new summary is not waited for.
    invalidate(dashboardSummaryProvider);
    co_await QCoro::sleepFor(std::chrono::milliseconds(kRefreshSpinnerMs));
    // A later refresh owns the spinner now.
    if (!self || generation != self->m_refreshGeneration)
        co_return;
    updateIfChanged(m_refreshing, false, this, &HomeModel::refreshingChanged);
}

void HomeModel::openDevicePicker()
{
    read(appRouterProvider)->go(QStringLiteral("/device-picker"));
}

void HomeModel::openConsent()
{
    read(appRouterProvider)->go(QStringLiteral("/consent-privacy"));
}

void HomeModel::openRecommendations()
{
    read(appRouterProvider)->go(QStringLiteral("/ai-recommendations"));
}
