/*
 * Turns loaded history totals and samples into what the history page shows, keeping no state:
 * buildView works only from the inputs it is given. Span and anchor first fix a period of calendar
 * days, and dayBounds turns it into local midnights, which give the lengths in the coverage texts
 * and the limits of the CSV. figuresOf adds up daily totals, once for the whole period and once
 * per day for the bars. A series with no data stays an empty optional until formatting makes it a
 * dash, so it is not mistaken for zero.
 */
#include "features/history/history_view.h"

#include "features/common/display_format.h"
#include "features/common/energy_trace.h"

#include <QLocale>
#include <QMap>

#include <algorithm>
#include <cmath>

namespace history {

namespace {

const QString kDash = QStringLiteral("—");

QString kwh(std::optional<double> wattHours)
{
    return wattHours ? display::fmtKwh(*wattHours / 1000) : kDash;
}

QString percent(std::optional<double> fraction)
{
    // std::lround has no defined result for NaN or infinity, so those become the dash too. A
    // fraction of 0.644 gives "64 %".
    if (!fraction || !std::isfinite(*fraction))
        return kDash;
    return QString::number(std::lround(*fraction * 100)) + QStringLiteral(" %");
}

std::optional<double> ratio(std::optional<double> whole, std::optional<double> minus)
{
    // A whole of zero or less has no meaningful share, and this also keeps the division below from
    // dividing by zero.
    if (!whole || !minus || *whole <= 0)
        return std::nullopt;
    // The clamp covers a minus larger than the whole, which would give a negative share. 5000 and
    // 1800 give 0.64; 5000 and 6000 give 0.
    return std::clamp((*whole - *minus) / *whole, 0.0, 1.0);
}

qint64 periodSecs(const Period &period)
{
    // Measured between real midnights rather than as days × 86400, so a week with a 23-hour day
    // comes out one hour short of 168.
    const QList<qint64> bounds = dayBounds(period);
    return (bounds.last() - bounds.first()) / 1000;
}

QString periodLabel(Span span, const Period &period)
{
    // The C locale keeps day and month names English, like the fixed texts around them, whatever
    // the system language.
    const QLocale c = QLocale::c();
    switch (span) {
    case Span::Day:
        return c.toString(period.first, QStringLiteral("dddd d MMMM yyyy"));
    case Span::Week:
        // The last day is first + 6, since days counts the first day as well: "13 May – 19 May".
        // Only the end carries the year, so a week across New Year shows the new one.
        return QStringLiteral("%1 – %2")
            .arg(c.toString(period.first, QStringLiteral("d MMM")),
                 c.toString(period.first.addDays(period.days - 1), QStringLiteral("d MMM yyyy")));
    case Span::Month:
        return c.toString(period.first, QStringLiteral("MMMM yyyy"));
    }
    return {};
}

QString unitName(Span span)
{
    switch (span) {
    case Span::Day:
        return QStringLiteral("day");
    case Span::Week:
        return QStringLiteral("week");
    case Span::Month:
        return QStringLiteral("month");
    }
    return {};
}

QString dayTip(const QDate &date, const Figures &f, qint64 daySecs)
{
    // The multi-argument arg() fills all places in one pass, so a "%" followed by a digit inside a
    // value is not taken for another place.
    return QStringLiteral("%1 · exported %2 · solar %3 · consumed %4 · recorded %5 of %6")
        .arg(QLocale::c().toString(date, QStringLiteral("ddd d MMM")), kwh(f.exportedWh), kwh(f.solarWh),
             kwh(f.consumedWh), duration(f.recordedSecs), duration(daySecs));
}

} // namespace

Period periodOf(Span span, QDate anchor)
{
    switch (span) {
    case Span::Day:
        return {anchor, 1};
    case Span::Week:
        // dayOfWeek() runs from 1 for Monday to 7 for Sunday, so a Wednesday (3) goes back two
        // days and a Monday stays put.
        return {anchor.addDays(1 - anchor.dayOfWeek()), 7};
    case Span::Month:
        return {QDate(anchor.year(), anchor.month(), 1), anchor.daysInMonth()};
    }
    return {anchor, 1};
}

QDate stepped(Span span, QDate anchor, int direction)
{
    switch (span) {
    case Span::Day:
        return anchor.addDays(direction);
    case Span::Week:
        return anchor.addDays(7 * direction);
    case Span::Month:
        // addMonths() shortens a day the target month lacks: 31 March stepped back lands on the
        // last of February, and stepping forward again gives that day in March, not the 31st. The
        // month shown is still right, as periodOf uses only year and month.
        return anchor.addMonths(direction);
    }
    return anchor;
}

QList<qint64> dayBounds(const Period &period)
{
    QList<qint64> out;
    // Runs to days inclusive, giving days + 1 entries: day i lies between entries i and i + 1, and
    // a week has 8. Each midnight is built from its date, because adding 24 hours would drift when
    // the clocks change.
    for (int i = 0; i <= period.days; ++i)
        out.append(QDateTime(period.first.addDays(i), QTime(0, 0), Qt::LocalTime).toMSecsSinceEpoch());
    return out;
}

QString duration(qint64 seconds)
{
    seconds = std::max<qint64>(0, seconds);
    const qint64 minutes = seconds / 60;
    const qint64 hours = minutes / 60;
    // From 48 hours on the text counts days and drops the minutes: 273600 s is 76 h, so "3 d 4 h".
    // Below that it stays in hours, so a full day reads "24 h".
    if (hours >= 48) {
        const qint64 days = hours / 24;
        return hours % 24 ? QStringLiteral("%1 d %2 h").arg(days).arg(hours % 24) : QStringLiteral("%1 d").arg(days);
    }
    if (hours == 0)
        return QStringLiteral("%1 min").arg(minutes);
    return minutes % 60 ? QStringLiteral("%1 h %2 min").arg(hours).arg(minutes % 60)
                        : QStringLiteral("%1 h").arg(hours);
}

Figures figuresOf(const QList<HistoryTotals> &days)
{
    Figures f;
    // The sum stays empty until some day has the series; value_or(0) starts it at the first find.
    // A recorded total of zero therefore still counts as a value.
    const auto add = [](std::optional<double> &sum, const HistoryTotals &day, const char *series) {
        const auto it = day.wattHours.constFind(QLatin1String(series));
        if (it != day.wattHours.cend())
            sum = sum.value_or(0) + it.value();
    };
    for (const HistoryTotals &day : days) {
        add(f.exportedWh, day, "export_w");
        add(f.solarWh, day, "pv_w");
        add(f.consumedWh, day, "power_w");
        add(f.importedWh, day, "import_w");
        // What was recorded of the day: the longest any power series covers.
        qint64 recorded = 0;
        for (const char *series : {"export_w", "pv_w", "power_w", "import_w"})
            recorded = std::max(recorded, day.recordedSecs.value(QLatin1String(series)));
        // The series run side by side, so their times are not added: 1 h of export and 2 h of
        // solar on one day count as 2 h.
        f.recordedSecs += recorded;
    }
    return f;
}

QString selfConsumption(const Figures &f)
{
    return percent(ratio(f.solarWh, f.exportedWh));
}

QString selfSufficiency(const Figures &f)
{
    return percent(ratio(f.consumedWh, f.importedWh));
}

HistoryPage buildView(const HistoryInputs &inputs)
{
    HistoryPage page;
    HistoryView &v = page.view;
    const Period period = periodOf(inputs.span, inputs.anchor);
    // Indexes spanLabels, so the values of Span must keep the order of those labels.
    v.spanIndex = int(inputs.span);
    v.isDay = inputs.span == Span::Day;
    v.periodLabel = periodLabel(inputs.span, period);
    v.dateText = inputs.anchor.toString(Qt::ISODate);
    v.previousTip = QStringLiteral("Previous %1").arg(unitName(inputs.span));
    v.nextTip = QStringLiteral("Next %1").arg(unitName(inputs.span));
    // Tests the first day of the next period. For a week from Monday the 13th that is the 20th, so
    // the button works only once today is the 20th or later.
    v.canGoNext = period.first.addDays(period.days) <= inputs.today;
    v.busy = inputs.loading;
    if (!inputs.hubId.isEmpty())
        v.deviceText = QStringLiteral("Device: ") + display::shownText(inputs.hubId);

    // The early returns go from the most basic obstacle to the least. Each leaves the period and
    // navigation texts filled, but figures and bars empty and hasData and canExport false.
    if (!inputs.signedInWithHub) {
        v.stateText = QStringLiteral("Choose a hub to see its history.");
        return page;
    }
    if (inputs.storeOff) {
        v.stateText = inputs.offReason;
        return page;
    }
    // An unset optional means not loaded yet; an empty list is a finished load and goes on to the
    // "Nothing was recorded" text.
    if (!inputs.days) {
        v.stateText = QStringLiteral("Loading…");
        return page;
    }

    const QList<HistoryTotals> &days = *inputs.days;
    const Figures f = figuresOf(days);
    // Samples alone are enough, so a day whose totals cover no time but which has points still
    // counts as data.
    v.hasData = f.recordedSecs > 0 || (inputs.range && !inputs.range->series.isEmpty());
    v.exportedText = kwh(f.exportedWh);
    v.solarText = kwh(f.solarWh);
    v.consumedText = kwh(f.consumedWh);
    v.importedText = kwh(f.importedWh);
    // Floored at zero like the ratio, so more export than solar does not show as negative energy.
    v.selfConsumedText = f.solarWh && f.exportedWh ? kwh(std::max(0.0, *f.solarWh - *f.exportedWh)) : kDash;
    v.selfConsumptionText = selfConsumption(f);
    v.selfSufficiencyText = selfSufficiency(f);
    v.recordedText = QStringLiteral("recorded %1 of %2").arg(duration(f.recordedSecs), duration(periodSecs(period)));
    if (!v.hasData)
        v.stateText = QStringLiteral("Nothing was recorded in this %1. The console records while it runs.")
                          .arg(unitName(inputs.span));
    v.canExport = v.hasData && !inputs.loading;

    if (v.isDay && inputs.range) {
        // Noon takes the place the home chart gives to the current time, which ties the curves to
        // the anchor day instead of today.
        const QDateTime noon(inputs.anchor, QTime(12, 0), Qt::LocalTime);
        const QHash<QString, QList<energy_chart::TracePoint>> points = trace_samples::fromHistory(inputs.range->series);
        QHash<QString, QList<energy_chart::TraceLine>> lines;
        // Lines break where the console or the hub was away, as the totals do.
        for (const QString &key : energy_chart::seriesKeys())
            lines.insert(key, energy_chart::traceLines(points.value(key), noon, HistoryDb::kJoinMs / 1000 + 1));
        const energy_chart::ChartSeries chart = energy_chart::chartSeries(lines, inputs.plotSize, noon, inputs.hidden);
        v.series = chart.series;
        v.powerAxisText = chart.powerAxisText;
        if (inputs.range->aggregated)
            v.aggregatedNote = QStringLiteral("Older than 35 days: drawn from 5-minute averages.");
    }

    if (!v.isDay) {
        double top = 0;
        QList<Figures> perDay;
        for (const HistoryTotals &day : days) {
            perDay.append(figuresOf({day}));
            const Figures &d = perDay.last();
            // One maximum for all days and all three series keeps the bars comparable with each
            // other. Import is left out because HistoryBar has no bar for it.
            top = std::max({top, d.exportedWh.value_or(0), d.solarWh.value_or(0), d.consumedWh.value_or(0)});
        }
        const QList<qint64> bounds = dayBounds(period);
        // Entry i of the totals is taken as day i of the period, so the list must be in date order
        // and hold no more than period.days entries, or bounds.at(i + 1) runs past the end.
        for (int i = 0; i < perDay.size(); ++i) {
            const QDate date = period.first.addDays(i);
            const Figures &d = perDay.at(i);
            // With a top of 8000 Wh, 6000 Wh gives 0.75. If nothing was above zero, all shares are
            // 0 instead of a division by zero; a missing series has no height here but a dash in
            // the tip.
            const auto share = [top](std::optional<double> wh) { return top > 0 ? wh.value_or(0) / top : 0.0; };
            page.bars.append({inputs.span == Span::Week ? QLocale::c().toString(date, QStringLiteral("ddd d"))
                                                        : QString::number(date.day()),
                              share(d.exportedWh), share(d.solarWh), share(d.consumedWh),
                              dayTip(date, d, (bounds.at(i + 1) - bounds.at(i)) / 1000), date.toString(Qt::ISODate)});
        }
    }
    return page;
}

QString periodCsv(const HistoryRange &range, const Period &period)
{
    const QList<qint64> bounds = dayBounds(period);
    QString csv;
    // The note has to come before the samples, as it tells how to read every row after it.
    if (range.aggregated)
        csv += QStringLiteral(
            "# samples older than 35 days are 5-minute averages: one row per bucket, at its middle\n");
    return csv + energy_chart::samplesCsv(trace_samples::fromHistory(range.series), bounds.first(), bounds.last());
}

} // namespace history
