/*
 * Feeds the rewards page from the selected hub id, the hub's summary, its oracle figures and the
 * oracle read time. Each watcher stores its part in m_inputs and calls rebuild, which makes a
 * whole new view from all the parts and hands it to publish. A one-second timer calls rebuild too,
 * so that the shown oracle age moves on between feed updates.
 */
#include "features/rewards/rewards_model.h"

#include "app/app_providers.h"
#include "app/app_router.h"
#include "app/device_state.h"
#include "app/providers/dashboard_providers.h"
#include "app/providers/rwa_providers.h"
#include "features/common/view_update.h"


RewardsModel::RewardsModel(QObject *parent) : ScreenModel(parent)
{
    m_ageTick.setInterval(1000);
    connect(&m_ageTick, &QTimer::timeout, this, &RewardsModel::rebuild);
    watch(selectedDeviceIdProvider, [this](const std::optional<QString> &id) {
        // No selection is kept as an empty id, which the view draws as "—".
        m_inputs.selectedDeviceId = id.value_or(QString());
        rebuild();
    });
    // The summary stays after a failed fetch, as last known; the oracle only
    // while its feed is in its data state (loading again and failed draw "—").
    watchHubSummary(FeedKeep::KeepLast, [this](std::optional<DeviceSummary> summary, const SummaryFeedValue &feed) {
        m_inputs.summary = std::move(summary);
        m_inputs.summaryFailed = feed.hasError();
        rebuild();
    });
    watchHubOracle(FeedKeep::CurrentData, [this](std::optional<RwaSummary> oracle, const RwaFeedValue &value) {
        m_inputs.oracle = std::move(oracle);
        m_inputs.oracleLoading = value.isLoading();
        m_inputs.oracleFailed = value.status() == RwaFeedValue::Status::Error;
        // Emptied outside the error state, so the words of a past failure do not linger in the
        // inputs.
        m_inputs.oracleErrorText = m_inputs.oracleFailed ? value.errorText() : QString();
        rebuild();
    });
    watch(rwaReadAtProvider, [this](const std::optional<QDateTime> &readAt) {
        m_inputs.oracleReadAt = readAt;
        rebuild();
    });
}

void RewardsModel::rebuild()
{
    publish(rewards::buildView(m_inputs, QDateTime::currentDateTimeUtc()));
    // Starting a running QTimer begins its interval anew, hence the isActive test: rebuilds that
    // come more than once a second would otherwise keep pushing the tick back.
    if (m_view.oracleAge.isEmpty())
        m_ageTick.stop();
    else if (!m_ageTick.isActive())
        m_ageTick.start();
}

void RewardsModel::publish(rewards::RewardsView next)
{
    // The rows are taken before next is moved into m_view.
    m_linkRows.setRows(next.linkRows);
    m_settlementRows.setRows(next.settlementRows);
    updateIfChanged(m_view, std::move(next), this, &RewardsModel::viewChanged);
}

void RewardsModel::refreshOracle()
{
    if (m_inputs.oracleLoading)
        return;
    invalidate(rwaSummaryProvider);
}

void RewardsModel::openSale()
{
    read(appRouterProvider)->push(QStringLiteral("/sell-kvt"));
}

void RewardsModel::copy(const QString &text)
{
    copyToClipboard(text);
}
