/*
 * Keeps the samples of the current day for the selected hub and turns them into the home chart.
 * Each hub summary checks whether hub or day has changed, starts a read of the stored day if so,
 * merges its own traces and rebuilds the view. The stored samples arrive later and are merged into
 * the same map. Resizing and the legend change only the inputs and rebuild from the samples
 * already held.
 */
#include "features/home/energy_chart_model.h"

#include "app/auth_state.h"
#include "app/device_state.h"
#include "app/providers/dashboard_providers.h"
#include "app/providers/history_providers.h"
#include "features/common/view_update.h"

#include <QCoroFuture>
#include <QPointer>
#include <QSaveFile>

EnergyChartModel::EnergyChartModel(QObject *parent) : ScreenModel(parent)
{
    watchHubSummary(FeedKeep::KeepLast, [this](const std::optional<DeviceSummary> &summary, const SummaryFeedValue &) {
        const std::optional<HistoryKey> key =
            historyKeyOf(read(authControllerProvider), read(selectedDeviceProvider));
        const qint64 dayStart = energy_chart::dayStartMs(QDateTime::currentDateTime());
        // A summary after midnight gets here as well as a change of hub. The old samples must go
        // before the merge below, or two days or two hubs would mix in one line.
        if (key != m_key || dayStart != m_dayStartMs) {
            m_key = key;
            m_dayStartMs = dayStart;
            m_inputs.day.clear();
            // loadDay dereferences m_key, so it may only be called while a key is set.
            if (m_key)
                loadDay();
        }
        if (summary) {
            const trace_samples::SeriesSamples samples = summary->traceSamples();
            for (const QString &series : energy_chart::seriesKeys())
                energy_chart::mergeSamples(m_inputs.day[series], samples.value(series));
        }
        rebuild();
    });
}

QCoro::Task<void> EnergyChartModel::loadDay()
{
    const std::shared_ptr<HistoryStore> store = read(historyStoreProvider);
    if (!store)
        co_return;
    // Number, key and limits are copied before the wait, since another summary may change the
    // members while the read is pending.
    const quint64 load = ++m_loads;
    const HistoryKey key = *m_key;
    const qint64 from = m_dayStartMs - energy_chart::kLeadInMs;
    // 25 hours reach the end of the day even when the clocks go back.
    const qint64 to = m_dayStartMs + 25LL * 3600 * 1000;
    const PageGuard<EnergyChartModel> self(this);
    const std::optional<HistoryRange> range = co_await store->range(key, from, to, energy_chart::seriesKeys());
    // The guard is tested first, so m_loads is not read once the page is gone. A different number
    // means a later load has begun.
    if (!self || load != m_loads || !range)
        co_return;
    const QHash<QString, QList<energy_chart::TracePoint>> stored = trace_samples::fromHistory(range->series);
    // Merged rather than assigned, because summaries may have added samples during the read.
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        energy_chart::mergeSamples(m_inputs.day[it.key()], it.value());
    rebuild();
}

void EnergyChartModel::setPlotSize(qreal width, qreal height)
{
    const QSizeF size(width, height);
    if (size == m_inputs.plotSize)
        return;
    m_inputs.plotSize = size;
    rebuild();
}

void EnergyChartModel::toggle(const QString &key)
{
    // removeOne() returns false when the key was not hidden, and only then is it added.
    if (!m_inputs.hidden.removeOne(key))
        m_inputs.hidden.append(key);
    rebuild();
}

void EnergyChartModel::rebuild()
{
    // An equal chart redraws nothing.
    updateIfChanged(m_view, home::buildView(m_inputs, QDateTime::currentDateTime()), this,
                    &EnergyChartModel::viewChanged);
}

QString EnergyChartModel::describeAt(qreal x) const
{
    return home::describeAt(m_view, m_inputs, x, QDateTime::currentDateTime());
}

void EnergyChartModel::exportCsv(const QUrl &file) const
{
    if (!file.isLocalFile())
        return;
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // export leaves an existing file as it was.
    QSaveFile out(file.toLocalFile());
    const QByteArray csv = energy_chart::tracesCsv(m_inputs.day, QDateTime::currentDateTime()).toUtf8();
    // Each step runs only if the one before succeeded; comparing sizes also catches a partial
    // write.
    if (out.open(QIODevice::WriteOnly) && out.write(csv) == csv.size() && out.commit())
        toast(QStringLiteral("Saved today's traces"));
    else
        toast(QStringLiteral("Could not save the file: ") + out.errorString());
}
