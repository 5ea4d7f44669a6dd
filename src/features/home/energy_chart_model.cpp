#include "features/home/energy_chart_model.h"

#include "app/auth_state.h"
#include "app/device_state.h"
#include "app/providers/dashboard_providers.h"
#include "app/providers/history_providers.h"

#include <QCoroFuture>
#include <QPointer>
#include <QSaveFile>

namespace {

} // namespace

EnergyChartModel::EnergyChartModel(QObject *parent) : ScreenModel(parent)
{
    watchHubSummary(FeedKeep::KeepLast, [this](const std::optional<DeviceSummary> &summary, const SummaryFeedValue &) {
        const std::optional<HistoryKey> key =
            historyKeyOf(read(authControllerProvider), read(selectedDeviceProvider));
        const qint64 dayStart = energy_chart::dayStartMs(QDateTime::currentDateTime());
        if (key != m_key || dayStart != m_dayStartMs) {
            m_key = key;
            m_dayStartMs = dayStart;
            m_day.clear();
            if (m_key)
                loadDay();
        }
        if (summary) {
            const trace_samples::SeriesSamples samples = summary->traceSamples();
            for (const QString &series : energy_chart::seriesKeys())
                energy_chart::mergeSamples(m_day[series], samples.value(series));
        }
        rebuild();
    });
}

QCoro::Task<void> EnergyChartModel::loadDay()
{
    const std::shared_ptr<HistoryStore> store = read(historyStoreProvider);
    if (!store)
        co_return;
    const quint64 load = ++m_loads;
    const HistoryKey key = *m_key;
    const qint64 from = m_dayStartMs - energy_chart::kLeadInMs;
    const qint64 to = m_dayStartMs + 25LL * 3600 * 1000;
    QPointer<EnergyChartModel> self(this);
    const std::optional<HistoryRange> range = co_await store->range(key, from, to, energy_chart::seriesKeys());
    if (!self || load != m_loads || !range)
        co_return;
    const QHash<QString, QList<energy_chart::TracePoint>> stored = trace_samples::fromHistory(range->series);
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        energy_chart::mergeSamples(m_day[it.key()], it.value());
    rebuild();
}

QStringList EnergyChartModel::hourTicks() const
{
    return {QStringLiteral("00:00"), QStringLiteral("06:00"), QStringLiteral("12:00"), QStringLiteral("18:00"),
            QStringLiteral("24:00")};
}

void EnergyChartModel::setPlotSize(qreal width, qreal height)
{
    const QSizeF size(width, height);
    if (size == m_size)
        return;
    m_size = size;
    rebuild();
}

void EnergyChartModel::toggle(const QString &key)
{
    if (!m_hidden.removeOne(key))
        m_hidden.append(key);
    rebuild();
}

void EnergyChartModel::rebuild()
{
    const QDateTime now = QDateTime::currentDateTime();
    m_lines.clear();
    for (const QString &key : energy_chart::seriesKeys())
        m_lines.insert(key, energy_chart::traceLines(m_day.value(key), now));
    const bool hasTrace = energy_chart::hasTrace(m_lines.value(QStringLiteral("export_w")));
    const energy_chart::ChartSeries chart = energy_chart::chartSeries(m_lines, m_size, now, m_hidden);
    const QVariantList &series = chart.series;
    const QString &axis = chart.powerAxisText;
    // An equal trace redraws nothing.
    if (series == m_series && hasTrace == m_hasTrace && axis == m_powerAxisText)
        return;
    m_series = series;
    m_hasTrace = hasTrace;
    m_powerAxisText = axis;
    emit linesChanged();
}

QString EnergyChartModel::describeAt(qreal x) const
{
    if (m_size.width() <= 0)
        return {};
    const QDateTime at = energy_chart::timeAtX(x, m_size.width(), QDateTime::currentDateTime());
    QStringList parts;
    for (const QString &key : energy_chart::seriesKeys()) {
        if (m_hidden.contains(key))
            continue;
        const auto sample = energy_chart::nearestSample(m_lines.value(key), at, 15 * 60);
        if (!sample)
            continue;
        if (parts.isEmpty())
            parts.append(sample->time.toLocalTime().toString(QStringLiteral("HH:mm")));
        parts.append(energy_chart::seriesLabel(key).section(QLatin1Char(' '), 0, 0) + QLatin1Char(' ')
                     + QString::number(sample->value, 'f', 0)
                     + (energy_chart::isPercent(key) ? QStringLiteral(" %") : QStringLiteral(" W")));
    }
    return parts.join(QStringLiteral(" · "));
}

void EnergyChartModel::exportCsv(const QUrl &file) const
{
    if (!file.isLocalFile())
        return;
    QSaveFile out(file.toLocalFile());
    const QByteArray csv = energy_chart::tracesCsv(m_day, QDateTime::currentDateTime()).toUtf8();
    if (out.open(QIODevice::WriteOnly) && out.write(csv) == csv.size() && out.commit())
        toast(QStringLiteral("Saved today's traces"));
    else
        toast(QStringLiteral("Could not save the file: ") + out.errorString());
}
