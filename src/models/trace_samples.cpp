#include "models/trace_samples.h"

#include "models/json_helpers.h"

#include <QJsonArray>

#include <cmath>

namespace trace_samples {

const QStringList &keptSeries()
{
    static const QStringList keys{QStringLiteral("export_w"), QStringLiteral("pv_w"), QStringLiteral("power_w"),
                                  QStringLiteral("battery_soc"), QStringLiteral("import_w")};
    return keys;
}

QList<Sample> read(const QJsonObject &traces, const QString &series)
{
    const QJsonObject trace = traces.value(series).toObject();
    const QJsonValue tsValue = trace.value(QStringLiteral("ts"));
    const QJsonValue valuesValue = trace.value(QStringLiteral("values"));
    if (!tsValue.isArray() || !valuesValue.isArray())
        return {};
    const QJsonArray stamps = tsValue.toArray();
    const QJsonArray values = valuesValue.toArray();
    QList<Sample> out;
    const qsizetype count = std::min(stamps.size(), values.size());
    out.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        const std::optional<QDateTime> time = json::parseIsoDateTime(json::textOf(stamps.at(i)));
        const std::optional<double> value = json::numberOrNone(values.at(i));
        if (time && value && std::isfinite(*value))
            out.append({*time, *value});
    }
    return out;
}

HistorySeries forHistory(const QJsonObject &traces)
{
    HistorySeries out;
    for (const QString &series : keptSeries()) {
        QList<HistoryPoint> points;
        for (const Sample &sample : read(traces, series))
            points.append({sample.time.toMSecsSinceEpoch(), sample.value});
        if (!points.isEmpty())
            out.insert(series, points);
    }
    return out;
}

QHash<QString, QList<Sample>> fromHistory(const HistorySeries &series)
{
    QHash<QString, QList<Sample>> out;
    for (auto it = series.cbegin(); it != series.cend(); ++it) {
        QList<Sample> &samples = out[it.key()];
        samples.reserve(it.value().size());
        for (const HistoryPoint &point : it.value())
            samples.append({QDateTime::fromMSecsSinceEpoch(point.ms, Qt::UTC), point.value});
    }
    return out;
}

} // namespace trace_samples
