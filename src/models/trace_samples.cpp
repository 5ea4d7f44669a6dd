/*
 * Parses the time and value lists of a summary's traces into samples, and converts samples to and
 * from the points kept as history. readKept runs read over a fixed set of series names. forHistory
 * reduces each time to milliseconds since 1970, and fromHistory rebuilds it as UTC, so the instant
 * survives to the millisecond but a local time comes back in UTC.
 */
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
    // toObject gives an empty object for a missing or wrong kind of value, so the array tests
    // below also cover that case.
    const QJsonObject trace = traces.value(series).toObject();
    const QJsonValue tsValue = trace.value(QStringLiteral("ts"));
    const QJsonValue valuesValue = trace.value(QStringLiteral("values"));
    if (!tsValue.isArray() || !valuesValue.isArray())
        return {};
    const QJsonArray stamps = tsValue.toArray();
    const QJsonArray values = valuesValue.toArray();
    QList<Sample> out;
    // Stamps and values pair up by index; whatever the longer list has beyond the shorter one is
    // ignored.
    const qsizetype count = std::min(stamps.size(), values.size());
    out.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        const std::optional<QDateTime> time = json::parseIsoDateTime(json::textOf(stamps.at(i)));
        const std::optional<double> value = json::numberOrNone(values.at(i));
        // A bad stamp or value drops the whole pair, so the remaining samples keep their own
        // times. The value must be a JSON number: the text "5" is dropped.
        if (time && value && std::isfinite(*value))
            out.append({*time, *value});
    }
    return out;
}

SeriesSamples readKept(const QJsonObject &traces)
{
    SeriesSamples out;
    for (const QString &series : keptSeries()) {
        QList<Sample> samples = read(traces, series);
        // A series without readable samples gets no entry, so a key in the result means at least
        // one sample.
        if (!samples.isEmpty())
            out.insert(series, std::move(samples));
    }
    return out;
}

HistorySeries forHistory(const SeriesSamples &samples)
{
    HistorySeries out;
    for (auto it = samples.cbegin(); it != samples.cend(); ++it) {
        if (!keptSeries().contains(it.key()) || it.value().isEmpty())
            continue;
        QList<HistoryPoint> points;
        points.reserve(it.value().size());
        for (const Sample &sample : it.value())
            points.append({sample.time.toMSecsSinceEpoch(), sample.value});
        out.insert(it.key(), points);
    }
    return out;
}

SeriesSamples fromHistory(const HistorySeries &series)
{
    SeriesSamples out;
    for (auto it = series.cbegin(); it != series.cend(); ++it) {
        // operator[] creates the entry at once, so a history series without points still appears
        // here with an empty list.
        QList<Sample> &samples = out[it.key()];
        samples.reserve(it.value().size());
        for (const HistoryPoint &point : it.value())
            samples.append({QDateTime::fromMSecsSinceEpoch(point.ms, Qt::UTC), point.value});
    }
    return out;
}

} // namespace trace_samples
