#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QPolygonF>
#include <QSizeF>
#include <QString>
#include <QStringList>

// Today's traces of the summary as lines to draw. The "kWh Today" figure is
// the area under the export lines, so the chart and the figure always agree.
namespace energy_chart {

struct TracePoint
{
    QDateTime time;
    double value = 0;

    bool operator==(const TracePoint &) const = default;
};
using TraceLine = QList<TracePoint>;

// The series the chart knows, in legend order: export first (filled),
// then solar, consumption and battery (on its own 0–100 % axis).
const QStringList &seriesKeys();

// Lines of traces[series]: two consecutive readable samples ("ts" a
// date-time, "values" a number) are joined when the later one falls today
// and the gap between them is positive and under six hours. Unreadable
// pairs are skipped; a repeated or earlier time and a long gap break the line.
QList<TraceLine> traceLines(const QJsonObject &traces, const QString &series, const QDateTime &now);

// Trapezoids under the lines with negative values taken as zero, in Wh.
double areaWattHours(const QList<TraceLine> &lines);

// Something worth drawing: a joined pair with a value other than zero.
bool hasTrace(const QList<TraceLine> &lines);

// The largest value rounded up to 1, 2 or 5 times a power of ten (at least 1).
double niceMax(const QList<TraceLine> &lines);

// The lines in a box of `size`: x from local midnight of `now` (0) to the
// next midnight (width), y from 0 (bottom) to yMax (top). Values below zero
// sit on the baseline; the part of a line before midnight lies left of 0.
QList<QPolygonF> plot(const QList<TraceLine> &lines, QSizeF size, const QDateTime &now, double yMax);

// The inverse of plot's x: the time of day under x in a box `width` wide.
QDateTime timeAtX(double x, double width, const QDateTime &now);

// The same lines closed down to the baseline, for a filled area.
QList<QPolygonF> area(const QList<QPolygonF> &plotted, double baselineY);

// The sample nearest to `time` on any line, if one lies within `maxSecs`.
std::optional<TracePoint> nearestSample(const QList<TraceLine> &lines, const QDateTime &time, qint64 maxSecs);

// Today's samples of every known series as CSV: a header row "time" plus
// the series keys, then one row per distinct time (ISO 8601 with offset),
// values in the series' columns, empty where a series has none.
QString tracesCsv(const QJsonObject &traces, const QDateTime &now);

} // namespace energy_chart
