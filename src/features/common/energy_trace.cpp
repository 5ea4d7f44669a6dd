/*
 * Turns timed samples into the lines, areas and axis text of a day chart, and into CSV. Samples
 * are first merged into one sorted list per series, then cut into lines at gaps, scaled to pixels,
 * and thinned before they go to QML. Energy, axis maximum and the nearest sample are worked out
 * from the unscaled lines, so thinning doesn't touch them. The day comes from the time passed in,
 * read in the local zone, and the steps after merging rely on samples being in time order.
 */
#include "features/common/energy_trace.h"

#include "models/trace_samples.h"

#include <QJsonArray>
#include <QVariantMap>
#include <QMap>

#include <algorithm>
#include <cmath>

namespace energy_chart {

namespace {

QDateTime startOfDay(const QDateTime &now)
{
    // The date is taken after the change to local time; a UTC date could name the day before or
    // after.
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
        // addDays steps by calendar date, so the length follows clock changes; adding 24 hours
        // would not.
        endMs = start.addDays(1).toMSecsSinceEpoch();
    }
    double seconds() const { return double((endMs - startMs) / 1000); }
    bool contains(const QDateTime &time) const
    {
        const qint64 ms = time.toMSecsSinceEpoch();
        return ms >= startMs && ms < endMs;
    }
    // Whole seconds since the start, as QDateTime::secsTo counts them.
    qint64 secondsTo(const QDateTime &time) const { return (time.toMSecsSinceEpoch() - startMs) / 1000; }
};

} // namespace

qint64 dayStartMs(const QDateTime &now)
{
    return startOfDay(now).toMSecsSinceEpoch();
}

// Expects into to be sorted with no repeated times, and leaves it so. Where times clash, the
// sample already in into stays; among new samples with one time, the first given stays.
void mergeSamples(QList<TracePoint> &into, QList<TracePoint> more)
{
    const auto earlier = [](const TracePoint &a, const TracePoint &b) {
        return a.time.toMSecsSinceEpoch() < b.time.toMSecsSinceEpoch();
    };
    const auto sameTime = [](const TracePoint &a, const TracePoint &b) {
        return a.time.toMSecsSinceEpoch() == b.time.toMSecsSinceEpoch();
    };
    if (more.isEmpty())
        return;
    // Stable, so samples with equal times keep their given order and the final unique keeps the
    // first.
    std::stable_sort(more.begin(), more.end(), earlier);
    // The common case: a new summary only adds samples after the last one.
    const bool after = into.isEmpty() || earlier(into.last(), more.first());
    // Only times not yet known go on to the merge. With 10:00 and 10:05 in into, new samples at
    // 10:05 and 10:02 lose the 10:05, and the result is 10:00, 10:02, 10:05. The binary search
    // needs into sorted.
    if (!after) {
        more.erase(std::remove_if(more.begin(), more.end(),
                                  [&into, &earlier, &sameTime](const TracePoint &p) {
                                      const auto at = std::lower_bound(into.cbegin(), into.cend(), p, earlier);
                                      return at != into.cend() && sameTime(*at, p);
                                  }),
                   more.end());
    }
    // Marks where the sorted old part ends and the sorted new part begins, as inplace_merge
    // requires. It is an index because append may move the data and invalidate iterators.
    const qsizetype middle = into.size();
    into.append(more);
    if (!after)
        std::inplace_merge(into.begin(), into.begin() + middle, into.end(), earlier);
    into.erase(std::unique(into.begin(), into.end(), sameTime), into.end());
}

const QStringList &seriesKeys()
{
    // This order is also that of the chart's series and of the CSV columns.
    static const QStringList keys{QStringLiteral("export_w"), QStringLiteral("pv_w"), QStringLiteral("power_w"),
                                  QStringLiteral("battery_soc")};
    return keys;
}

QString seriesLabel(const QString &key)
{
    if (key == QLatin1String("export_w"))
        return QStringLiteral("Export");
    if (key == QLatin1String("pv_w"))
        return QStringLiteral("Solar");
    if (key == QLatin1String("power_w"))
        return QStringLiteral("Consumption");
    // Any key other than the three above ends here too.
    return QStringLiteral("Battery %");
}

bool isPercent(const QString &key)
{
    return key == QLatin1String("battery_soc");
}

// Joins neighbouring samples into lines. With a limit of 600 seconds, samples at 10:00, 10:05,
// 10:30 and 10:32 give two lines, 10:00 to 10:05 and 10:30 to 10:32. A sample joined to no
// neighbour appears in no line.
QList<TraceLine> traceLines(const QList<TracePoint> &points, const QDateTime &now, qint64 maxGapSecs)
{
    if (points.size() < 2)
        return {};
    const Day day(now);
    QList<TraceLine> lines;
    bool joined = false; // the last line ends at the previous sample
    for (qsizetype i = 1; i < points.size(); ++i) {
        const TracePoint &previous = points.at(i - 1);
        const TracePoint &current = points.at(i);
        const qint64 gap = previous.time.secsTo(current.time);
        // Only the later sample of a pair must have reached today, so a line may begin with a
        // point from before midnight.
        if (current.time.toMSecsSinceEpoch() >= day.startMs && gap > 0 && gap < maxGapSecs) {
            // The previous sample is added only when a line starts; otherwise it is already that
            // line's last point.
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
            // Trapezoid rule: 600 W and 1200 W half an hour apart give 900 * 1800 / 3600 = 450 Wh.
            // Values below zero count as 0 before the mean, so they never reduce the sum.
            const double mean = (std::max(0.0, line.at(i - 1).value) + std::max(0.0, line.at(i).value)) / 2;
            wattHours += mean * double(line.at(i - 1).time.secsTo(line.at(i).time)) / 3600.0;
        }
    }
    return wattHours;
}

// One value other than zero is enough; lines that stay at 0 count as no trace.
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

// Rounds the highest value up to 1, 2, 5 or 10 times a power of ten: 1235 has magnitude 1000, and
// step 2 gives 2000.
double niceMax(const QList<TraceLine> &lines)
{
    double top = 0;
    for (const TraceLine &line : lines) {
        for (const TracePoint &point : line)
            top = std::max(top, point.value);
    }
    // Covers empty and all-negative input too, and keeps zero away from log10 and from the
    // division by the maximum in plot.
    if (top <= 1)
        return 1;
    const double magnitude = std::pow(10.0, std::floor(std::log10(top)));
    for (const double step : {1.0, 2.0, 5.0, 10.0}) {
        if (top <= step * magnitude)
            return step * magnitude;
    }
    // The step of 10 should already fit; only rounding in log10 or pow can lead here.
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
            // Not clamped, so a point from before midnight gets a negative x and its line enters
            // from the left edge.
            const double x = double(day.secondsTo(point.time)) / daySecs * size.width();
            // Values outside 0 to yMax sit on the edge, and y is flipped because it grows
            // downwards. At 480 by 100 with yMax 2000, 500 W at 06:00 of a 24-hour day lands at x
            // 120, y 75. yMax must be above 0.
            const double fraction = std::clamp(point.value / yMax, 0.0, 1.0);
            polygon.append(QPointF(x, size.height() * (1 - fraction)));
        }
        out.append(polygon);
    }
    return out;
}

// Keeps at most four points for each run within one pixel column: first, smallest y, largest y and
// last. Peaks and the joins to neighbouring columns therefore survive.
QList<QPolygonF> thinned(const QList<QPolygonF> &plotted)
{
    QList<QPolygonF> out;
    out.reserve(plotted.size());
    for (const QPolygonF &line : plotted) {
        QPolygonF kept;
        qsizetype i = 0;
        while (i < line.size()) {
            const double column = std::floor(line.at(i).x());
            qsizetype end = i;
            qsizetype low = i;
            qsizetype high = i;
            while (end < line.size() && std::floor(line.at(end).x()) == column) {
                if (line.at(end).y() < line.at(low).y())
                    low = end;
                if (line.at(end).y() > line.at(high).y())
                    high = end;
                ++end;
            }
            // The indices ascend, which keeps time order and puts repeats side by side for unique.
            // For y values 40, 10, 90, 50, 60 the picks are 0, 1, 2 and 4; a lone point is picked
            // four times and kept once.
            QList<qsizetype> picks{i, std::min(low, high), std::max(low, high), end - 1};
            picks.erase(std::unique(picks.begin(), picks.end()), picks.end());
            for (const qsizetype pick : picks)
                kept.append(line.at(pick));
            i = end;
        }
        out.append(kept);
    }
    return out;
}

namespace {

QVariantList pointLists(const QList<QPolygonF> &polygons)
{
    QVariantList out;
    for (const QPolygonF &polygon : polygons) {
        QVariantList points;
        points.reserve(polygon.size());
        for (const QPointF &point : polygon)
            points.append(point);
        // Wrapped in a QVariant so that the list goes in as one element; appending it bare would
        // add its points one by one.
        out.append(QVariant(points));
    }
    return out;
}

} // namespace

ChartSeries chartSeries(const QHash<QString, QList<TraceLine>> &lines, QSizeF size, const QDateTime &day,
                        const QStringList &hidden)
{
    // The watt series share one scale, so their heights can be compared: maxima of 2000 and 5000
    // put both on 5000. Hidden series count as well, so hiding one doesn't rescale the rest.
    double powerMax = 1;
    for (const QString &key : seriesKeys()) {
        if (!isPercent(key))
            powerMax = std::max(powerMax, niceMax(lines.value(key)));
    }
    ChartSeries out;
    for (const QString &key : seriesKeys()) {
        const QList<TraceLine> keyLines = lines.value(key);
        // A series without lines is left out altogether, while a hidden one stays in with shown
        // set to false.
        if (keyLines.isEmpty())
            continue;
        // Thinning follows plotting because it works on pixel columns. Percent series use a fixed
        // 100 instead of the shared maximum.
        const QList<QPolygonF> plotted = thinned(plot(keyLines, size, day, isPercent(key) ? 100 : powerMax));
        out.series.append(QVariantMap{
            {QStringLiteral("key"), key},
            {QStringLiteral("label"), seriesLabel(key)},
            {QStringLiteral("shown"), !hidden.contains(key)},
            {QStringLiteral("lines"), pointLists(plotted)},
            {QStringLiteral("area"),
             key == QLatin1String("export_w") ? pointLists(area(plotted, size.height())) : QVariantList()},
        });
    }
    out.powerAxisText = QString::number(powerMax, 'f', 0) + QStringLiteral(" W");
    return out;
}

QDateTime timeAtX(double x, double width, const QDateTime &now)
{
    // Reverses the x of plot: 120 of 480 on a 24-hour day is 21600 seconds, or 06:00. width must
    // not be 0.
    return startOfDay(now).addSecs(qint64(x / width * Day(now).seconds()));
}

QList<QPolygonF> area(const QList<QPolygonF> &plotted, double baselineY)
{
    QList<QPolygonF> out;
    for (const QPolygonF &line : plotted) {
        if (line.isEmpty())
            continue;
        QPolygonF closed = line;
        // The corner under the last point comes before the one under the first, so the outline
        // runs round without crossing itself.
        closed.append(QPointF(line.last().x(), baselineY));
        closed.append(QPointF(line.first().x(), baselineY));
        out.append(closed);
    }
    return out;
}

std::optional<TracePoint> nearestSample(const QList<TraceLine> &lines, const QDateTime &time, qint64 maxSecs)
{
    std::optional<TracePoint> best;
    // Starting one past the limit lets a sample exactly maxSecs away still count. On equal
    // distances the one found first stays.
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

QString tracesCsv(const QHash<QString, QList<TracePoint>> &samples, const QDateTime &now)
{
    const Day day(now);
    return samplesCsv(samples, day.startMs, day.endMs);
}

QString samplesCsv(const QHash<QString, QList<TracePoint>> &samples, qint64 fromMs, qint64 toMs)
{
    // time -> column -> value; QMap keeps the rows in time order.
    QMap<QDateTime, QMap<int, double>> rows;
    const QStringList &keys = seriesKeys();
    for (int column = 0; column < keys.size(); ++column) {
        for (const TracePoint &point : samples.value(keys.at(column))) {
            const qint64 ms = point.time.toMSecsSinceEpoch();
            // The end is exclusive, so ranges that meet share no sample. Series with a sample at
            // the same instant fill one row.
            if (ms >= fromMs && ms < toMs)
                rows[point.time].insert(column, point.value);
        }
    }
    QString csv = QStringLiteral("time,") + keys.join(QLatin1Char(',')) + QLatin1Char('\n');
    for (auto row = rows.cbegin(); row != rows.cend(); ++row) {
        // Local time with its offset, whatever zone the sample was read in.
        const QDateTime local = row.key().toLocalTime();
        // Qt::ISODate prints a plain local time without its offset; holding the time at a fixed
        // offset makes it appear.
        csv += local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODate);
        for (int column = 0; column < keys.size(); ++column) {
            csv += QLatin1Char(',');
            // A missing value leaves its cell empty but keeps the comma, so columns stay aligned:
            // a row with only pv_w at 800 ends in ",,800,,".
            if (row.value().contains(column))
                csv += QString::number(row.value().value(column), 'g', 10);
        }
        csv += QLatin1Char('\n');
    }
    return csv;
}

} // namespace energy_chart
