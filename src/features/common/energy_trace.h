#pragma once

#include "models/trace_samples.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPolygonF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariantList>

// Today's traces of the summary as lines to draw. The "kWh Today" figure is
// the area under the export lines, so the chart and the figure always agree.
namespace energy_chart {

using TracePoint = trace_samples::Sample;
using TraceLine = QList<TracePoint>;

// Local midnight of `now`'s day, in ms since the epoch.
qint64 dayStartMs(const QDateTime &now);
// How far before midnight the day's samples reach, so the first line of the
// day starts where the night's last sample was.
constexpr qint64 kLeadInMs = 30 * 60 * 1000;

// Adds `more` to `into` (both in time order): a sample at a time `into`
// already holds is skipped, so overlapping summaries keep one of each.
void mergeSamples(QList<TracePoint> &into, QList<TracePoint> more);

// The longest gap the day's lines join over.
constexpr qint64 kMaxGapSecs = 6 * 3600;

// The series the chart knows, in legend order: export first (filled),
// then solar, consumption and battery (on its own 0–100 % axis).
const QStringList &seriesKeys();

// "Export", "Solar", "Consumption", "Battery %".
QString seriesLabel(const QString &key);
// Only the battery is drawn against 0–100 %.
bool isPercent(const QString &key);

// Lines of one series' samples, read in the order received: two
// consecutive samples are joined when the later one falls today and the gap
// between them is positive and under `maxGapSecs` (six hours; the history
// page breaks its lines at shorter gaps). A repeated or earlier time and a
// long gap break the line.
QList<TraceLine> traceLines(const QList<TracePoint> &points, const QDateTime &now,
                            qint64 maxGapSecs = kMaxGapSecs);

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

// The plotted lines with at most four points per pixel column (the first,
// lowest, highest and last, in order): a whole day of 10-second samples
// draws the same shape from a few thousand points.
QList<QPolygonF> thinned(const QList<QPolygonF> &plotted);

// The shown chart's series for QML, in legend order: key, label, shown,
// lines (lists of points in the box) and area (closed lines, export only);
// the power series share one axis, the battery has its own 0–100 %.
struct ChartSeries
{
    QVariantList series;
    QString powerAxisText; // "2000 W"
};
ChartSeries chartSeries(const QHash<QString, QList<TraceLine>> &lines, QSizeF size, const QDateTime &day,
                        const QStringList &hidden);

// The inverse of plot's x: the time of day under x in a box `width` wide.
QDateTime timeAtX(double x, double width, const QDateTime &now);

// The same lines closed down to the baseline, for a filled area.
QList<QPolygonF> area(const QList<QPolygonF> &plotted, double baselineY);

// The sample nearest to `time` on any line, if one lies within `maxSecs`.
std::optional<TracePoint> nearestSample(const QList<TraceLine> &lines, const QDateTime &time, qint64 maxSecs);

// Today's samples of every known series as CSV: a header row "time" plus
// the series keys, then one row per distinct time (ISO 8601 with offset),
// values in the series' columns, empty where a series has none.
QString tracesCsv(const QHash<QString, QList<TracePoint>> &samples, const QDateTime &now);
// The same for the samples of [fromMs, toMs).
QString samplesCsv(const QHash<QString, QList<TracePoint>> &samples, qint64 fromMs, qint64 toMs);

} // namespace energy_chart
