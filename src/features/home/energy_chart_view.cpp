/*
 * Builds the home chart from the day's samples, and the text for a pointer position from the lines
 * of that same view.
 */
#include "features/home/energy_chart_view.h"

namespace home {

ChartView buildView(const ChartInputs &inputs, const QDateTime &now)
{
    ChartView view;
    // Lines are made for hidden series too; hiding takes effect only in chartSeries. So hasTrace
    // does not change when the legend hides the export.
    for (const QString &key : energy_chart::seriesKeys())
        view.lines.insert(key, energy_chart::traceLines(inputs.day.value(key), now));
    view.hasTrace = energy_chart::hasTrace(view.lines.value(QStringLiteral("export_w")));
    const energy_chart::ChartSeries chart = energy_chart::chartSeries(view.lines, inputs.plotSize, now, inputs.hidden);
    view.series = chart.series;
    view.powerAxisText = chart.powerAxisText;
    return view;
}

QString describeAt(const ChartView &view, const ChartInputs &inputs, qreal x, const QDateTime &now)
{
    // Before the box has a width, no position can be turned into a time.
    if (inputs.plotSize.width() <= 0)
        return {};
    const QDateTime at = energy_chart::timeAtX(x, inputs.plotSize.width(), now);
    QStringList parts;
    for (const QString &key : energy_chart::seriesKeys()) {
        if (inputs.hidden.contains(key))
            continue;
        const auto sample = energy_chart::nearestSample(view.lines.value(key), at, 15 * 60);
        if (!sample)
            continue;
        // The time is written once, from the first visible series that has a sample near enough.
        // If none has, the list stays empty and the result is "".
        if (parts.isEmpty())
            parts.append(sample->time.toLocalTime().toString(QStringLiteral("HH:mm")));
        // Only the first word of the label is used, and the value has no decimals: 1520.4 reads
        // "1520 W".
        parts.append(energy_chart::seriesLabel(key).section(QLatin1Char(' '), 0, 0) + QLatin1Char(' ')
                     + QString::number(sample->value, 'f', 0)
                     + (energy_chart::isPercent(key) ? QStringLiteral(" %") : QStringLiteral(" W")));
    }
    return parts.join(QStringLiteral(" · "));
}

} // namespace home
