#pragma once

#include "features/common/energy_trace.h"

#include <QHash>
#include <QObject>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace home {

// What the "Today" chart is drawn from.
struct ChartInputs
{
    // Today's samples per series (and the last ones before midnight), in time order.
    QHash<QString, QList<energy_chart::TracePoint>> day;
    QSizeF plotSize; // the box the lines are drawn in, in pixels
    QStringList hidden; // series the legend has turned off
};

// Every text and line of the chart; QML reads it as `chart.view`.
struct ChartView
{
    Q_GADGET
    QML_VALUE_TYPE(energyChartView)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString emptyText MEMBER emptyText)
    Q_PROPERTY(QString exportLabel MEMBER exportLabel)
    Q_PROPERTY(QStringList hourTicks MEMBER hourTicks)
    Q_PROPERTY(bool hasTrace MEMBER hasTrace)
    Q_PROPERTY(QString powerAxisText MEMBER powerAxisText)
    // One entry per series in legend order: key, label, shown, lines (lists
    // of points in the box), area (closed lines, export only).
    Q_PROPERTY(QVariantList series MEMBER series)

public:
    QString title = QStringLiteral("Today");
    QString emptyText = QStringLiteral("No trace yet");
    QString exportLabel = QStringLiteral("Export CSV…");
    QStringList hourTicks{"00:00", "06:00", "12:00", "18:00", "24:00"};
    bool hasTrace = false;
    QString powerAxisText;
    QVariantList series;
    // Each known series' lines; hovering reads these.
    QHash<QString, QList<energy_chart::TraceLine>> lines;

    bool operator==(const ChartView &) const = default;
};

ChartView buildView(const ChartInputs &inputs, const QDateTime &now);

// "10:05 · Export 1520 W" for the samples nearest to x (pixels) on the
// shown series, "" when none is near.
QString describeAt(const ChartView &view, const ChartInputs &inputs, qreal x, const QDateTime &now);

} // namespace home
