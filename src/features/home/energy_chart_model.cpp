#include "features/home/energy_chart_model.h"

#include "app/providers/dashboard_providers.h"

#include <QSaveFile>

namespace {

bool isPercent(const QString &key)
{
    return key == QLatin1String("battery_soc");
}

QVariantList pointLists(const QList<QPolygonF> &polygons)
{
    QVariantList out;
    for (const QPolygonF &polygon : polygons) {
        QVariantList points;
        for (const QPointF &point : polygon)
            points.append(point);
        out.append(QVariant(points));
    }
    return out;
}

} // namespace

EnergyChartModel::EnergyChartModel(QObject *parent) : ScreenModel(parent)
{
    watchHubSummary(FeedKeep::KeepLast, [this](const std::optional<DeviceSummary> &summary, const SummaryFeedValue &) {
        m_traces = summary ? summary->traces : QJsonObject();
        rebuild();
    });
}

QString EnergyChartModel::labelOf(const QString &key)
{
    if (key == QLatin1String("export_w"))
        return QStringLiteral("Export");
    if (key == QLatin1String("pv_w"))
        return QStringLiteral("Solar");
    if (key == QLatin1String("power_w"))
        return QStringLiteral("Consumption");
    return QStringLiteral("Battery %");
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
        m_lines.insert(key, energy_chart::traceLines(m_traces, key, now));
    const bool hasTrace = energy_chart::hasTrace(m_lines.value(QStringLiteral("export_w")));

    // Power series share one axis; the battery has its own 0–100 %.
    double powerMax = 1;
    for (const QString &key : energy_chart::seriesKeys()) {
        if (!isPercent(key))
            powerMax = std::max(powerMax, energy_chart::niceMax(m_lines.value(key)));
    }

    QVariantList series;
    for (const QString &key : energy_chart::seriesKeys()) {
        const QList<energy_chart::TraceLine> &lines = m_lines[key];
        if (lines.isEmpty())
            continue;
        const QList<QPolygonF> plotted = energy_chart::plot(lines, m_size, now, isPercent(key) ? 100 : powerMax);
        series.append(QVariantMap{
            {QStringLiteral("key"), key},
            {QStringLiteral("label"), labelOf(key)},
            {QStringLiteral("shown"), !m_hidden.contains(key)},
            {QStringLiteral("lines"), pointLists(plotted)},
            {QStringLiteral("area"),
             key == QLatin1String("export_w") ? pointLists(energy_chart::area(plotted, m_size.height())) : QVariantList()},
        });
    }
    const QString axis = QString::number(powerMax, 'f', 0) + QStringLiteral(" W");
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
        parts.append(labelOf(key).section(QLatin1Char(' '), 0, 0) + QLatin1Char(' ')
                     + QString::number(sample->value, 'f', 0) + (isPercent(key) ? QStringLiteral(" %") : QStringLiteral(" W")));
    }
    return parts.join(QStringLiteral(" · "));
}

void EnergyChartModel::exportCsv(const QUrl &file) const
{
    if (!file.isLocalFile())
        return;
    QSaveFile out(file.toLocalFile());
    const QByteArray csv = energy_chart::tracesCsv(m_traces, QDateTime::currentDateTime()).toUtf8();
    if (out.open(QIODevice::WriteOnly) && out.write(csv) == csv.size() && out.commit())
        toast(QStringLiteral("Saved today's traces"));
    else
        toast(QStringLiteral("Could not save the file: ") + out.errorString());
}
