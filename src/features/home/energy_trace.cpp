/*
 * Turns each series' arrays of timestamps and values into today's joined lines, then derives the
 * energy, axis top, pixel polygons and hover sample from those lines. The JSON is read in one
 * place, samples(), which feeds both traceLines and tracesCsv. Nothing is stored between calls, so
 * pass the same `now` to traceLines, plot and timeAtX, or they may work on different days around
 * midnight.
 */
#include "features/home/energy_trace.h"

#include "models/json_helpers.h"

#include <QJsonArray>
#include <QMap>

#include <algorithm>
#include <cmath>

namespace energy_chart {

namespace {

// The limit is exclusive: samples 21599 s apart are joined, samples 21600 s apart are not.
constexpr qint64 kMaxGapSecs = 6 * 3600;

// The date is taken after the conversion to local time: with a zone two hours ahead, 23:30 UTC
// already belongs to the next day.
QDateTime startOfDay(const QDateTime &now)
{
    return QDateTime(now.toLocalTime().date(), QTime(0, 0), Qt::LocalTime);
}

// Today in the local zone as instants. Comparing samples with a local-time
// QDateTime runs the C library's time-zone lookup on every comparison, which
// took most of the time of building the home view; instants compare cheaply.
struct Day
{
    qint64 startMs;
    qint64 endMs; // 23 or 25 hours after the start on a day the clocks change

    explicit Day(const QDateTime &now)
    {
        const QDateTime start = startOfDay(now);
        startMs = start.toMSecsSinceEpoch();
        // addDays moves the calendar date, so this is the next local midnight even when the clocks
        // change; adding 86400 s would be an hour off.
        endMs = start.addDays(1).toMSecsSinceEpoch();
    }
    double seconds() const { return double((endMs - startMs) / 1000); }
    bool contains(const QDateTime &time) const
    {
        const qint64 ms = time.toMSecsSinceEpoch();
        // The end is exclusive: a sample at the next midnight belongs to tomorrow.
        return ms >= startMs && ms < endMs;
    }
    // Whole seconds since the start, as QDateTime::secsTo counts them.
    qint64 secondsTo(const QDateTime &time) const { return (time.toMSecsSinceEpoch() - startMs) / 1000; }
};

// The readable samples of one series in the order received.
QList<TracePoint> samples(const QJsonObject &traces, const QString &series)
{
    // A missing series becomes an empty object here and fails the array check below, which gives
    // no samples.
    const QJsonObject trace = traces.value(series).toObject();
    const QJsonValue tsValue = trace.value(QStringLiteral("ts"));
    const QJsonValue valuesValue = trace.value(QStringLiteral("values"));
    if (!tsValue.isArray() || !valuesValue.isArray())
        return {};
    const QJsonArray stamps = tsValue.toArray();
    const QJsonArray values = valuesValue.toArray();
    QList<TracePoint> out;
    // Stamps and values are paired by index; the surplus of the longer array is ignored.
    const qsizetype count = std::min(stamps.size(), values.size());
    for (qsizetype i = 0; i < count; ++i) {
        const std::optional<QDateTime> time = json::parseIsoDateTime(json::textOf(stamps.at(i)));
        const std::optional<double> value = json::numberOrNone(values.at(i));
        // An unreadable pair leaves no gap marker, so its neighbours become consecutive: with
        // 10:05 unreadable, 10:00 and 10:10 can still be joined.
        if (time && value && std::isfinite(*value))
            out.append({*time, *value});
    }
    return out;
}

} // namespace

const QStringList &seriesKeys()
{
    // This order is also the column order of the CSV.
    static const QStringList keys{QStringLiteral("export_w"), QStringLiteral("pv_w"), QStringLiteral("power_w"),
                                  QStringLiteral("battery_soc")};
    return keys;
}

QList<TraceLine> traceLines(const QJsonObject &traces, const QString &series, const QDateTime &now)
{
    const QList<TracePoint> points = samples(traces, series);
    if (points.size() < 2)
        return {};
    const Day day(now);
    QList<TraceLine> lines;
    bool joined = false; // the last line ends at the previous sample
    for (qsizetype i = 1; i < points.size(); ++i) {
        const TracePoint &previous = points.at(i - 1);
        const TracePoint &current = points.at(i);
        const qint64 gap = previous.time.secsTo(current.time);
        // Only the later sample is tested against midnight, so the pair 23:58 and 00:03 is kept
        // and the line starts before today.
        if (current.time.toMSecsSinceEpoch() >= day.startMs && gap > 0 && gap < kMaxGapSecs) {
            // A new line opens with the earlier sample of the pair, so a line has at least two
            // points. Samples at 08:00, 08:05, 15:00 and 15:05 give two lines, and a sample with a
            // break on both sides is in none.
            if (!joined)
                lines.append(TraceLine{previous});
            lines.last().append(current);
            joined = true;
        } else {
            joined = false;
        }
    }
    return lines;
}

double areaWattHours(const QList<TraceLine> &lines)
{
    double wattHours = 0;
    for (const TraceLine &line : lines) {
        for (qsizetype i = 1; i < line.size(); ++i) {
            // Each end is raised to zero before averaging: -100 W and 300 W give a mean of 150 W,
            // which over 600 s adds 25 Wh.
            const double mean = (std::max(0.0, line.at(i - 1).value) + std::max(0.0, line.at(i).value)) / 2;
            wattHours += mean * double(line.at(i - 1).time.secsTo(line.at(i).time)) / 3600.0;
        }
    }
    return wattHours;
}

bool hasTrace(const QList<TraceLine> &lines)
{
    for (const TraceLine &line : lines) {
        for (const TracePoint &point : line) {
            if (point.value != 0)
                return true;
        }
    }
    return false;
}

double niceMax(const QList<TraceLine> &lines)
{
    double top = 0;
    for (const TraceLine &line : lines) {
        for (const TracePoint &point : line)
            top = std::max(top, point.value);
    }
    // Also covers no lines and all-negative values. The result is never zero, which plot relies on
    // when it divides by yMax.
    if (top <= 1)
        return 1;
    // For 1520 the magnitude is 1000; step 1 is too small and step 2 gives 2000. For 6200 only
    // step 10 is enough, giving 10000.
    const double magnitude = std::pow(10.0, std::floor(std::log10(top)));
    for (const double step : {1.0, 2.0, 5.0, 10.0}) {
        if (top <= step * magnitude)
            return step * magnitude;
    }
    return 10 * magnitude;
}

QList<QPolygonF> plot(const QList<TraceLine> &lines, QSizeF size, const QDateTime &now, double yMax)
{
    const Day day(now);
    const double daySecs = day.seconds();
    QList<QPolygonF> out;
    for (const TraceLine &line : lines) {
        QPolygonF polygon;
        for (const TracePoint &point : line) {
            // In a box 240 wide on a 24-hour day, 06:00 lands at 60 and 23:54 yesterday at -1; x
            // is not clamped.
            const double x = double(day.secondsTo(point.time)) / daySecs * size.width();
            const double fraction = std::clamp(point.value / yMax, 0.0, 1.0);
            // Pixel y grows downwards, hence 1 - fraction: 1520 of 2000 in a box 100 high is at y
            // 24.
            polygon.append(QPointF(x, size.height() * (1 - fraction)));
        }
        out.append(polygon);
    }
    return out;
}

QDateTime timeAtX(double x, double width, const QDateTime &now)
{
    // Seconds are added as elapsed time, matching plot on days the clocks change. Width must not
    // be zero; an x outside the box gives a time outside today.
    return startOfDay(now).addSecs(qint64(x / width * Day(now).seconds()));
}

QList<QPolygonF> area(const QList<QPolygonF> &plotted, double baselineY)
{
    QList<QPolygonF> out;
    for (const QPolygonF &line : plotted) {
        // first() and last() need a point, so the result can hold fewer polygons than the input.
        if (line.isEmpty())
            continue;
        QPolygonF closed = line;
        closed.append(QPointF(line.last().x(), baselineY));
        closed.append(QPointF(line.first().x(), baselineY));
        out.append(closed);
    }
    return out;
}

std::optional<TracePoint> nearestSample(const QList<TraceLine> &lines, const QDateTime &time, qint64 maxSecs)
{
    std::optional<TracePoint> best;
    // One more than the limit, so that the strict comparison below still accepts a sample exactly
    // maxSecs away. On a tie the sample found first stays.
    qint64 bestDistance = maxSecs + 1;
    for (const TraceLine &line : lines) {
        for (const TracePoint &point : line) {
            const qint64 distance = std::abs(point.time.secsTo(time));
            if (distance < bestDistance) {
                bestDistance = distance;
                best = point;
            }
        }
    }
    return best;
}

QString tracesCsv(const QJsonObject &traces, const QDateTime &now)
{
    // Rows come from the samples, not the lines, so a sample too isolated to be drawn is still
    // exported.
    const Day day(now);
    // time -> column -> value; QMap keeps the rows in time order.
    QMap<QDateTime, QMap<int, double>> rows;
    const QStringList &keys = seriesKeys();
    for (int column = 0; column < keys.size(); ++column) {
        for (const TracePoint &point : samples(traces, keys.at(column))) {
            if (day.contains(point.time))
                rows[point.time].insert(column, point.value);
        }
    }
    QString csv = QStringLiteral("time,") + keys.join(QLatin1Char(',')) + QLatin1Char('\n');
    for (auto row = rows.cbegin(); row != rows.cend(); ++row) {
        // A local-time value would print without an offset; the conversion makes it explicit.
        csv += row.key().toOffsetFromUtc(row.key().offsetFromUtc()).toString(Qt::ISODate);
        for (int column = 0; column < keys.size(); ++column) {
            csv += QLatin1Char(',');
            // Tells a missing value from a measured zero, which is written as 0.
            if (row.value().contains(column))
                csv += QString::number(row.value().value(column), 'g', 10);
        }
        csv += QLatin1Char('\n');
    }
    return csv;
}

} // namespace energy_chart
