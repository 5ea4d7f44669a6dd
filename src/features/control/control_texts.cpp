/*
 * Turns plan details, figures and command states into the short texts of the control screen.
 * Energy, prices, gains and charges pass through one filter that rejects missing, non-finite and
 * oversized values, and each caller then shows a dash in their place. The title joins the energy
 * text and the window text, while the subtitle and the power label choose their wording by plan.
 * No state is kept between calls, and the remaining time is measured against a moment the caller
 * passes in.
 */
#include "features/control/control_texts.h"

#include "features/common/display_format.h"

#include <cmath>

namespace control {

namespace {

const QString kDash = QStringLiteral("—");

// The figure when it can be shown.
std::optional<double> shown(const std::optional<double> &x)
{
    // The finite test is needed because NaN compares false with every limit and would slip past
    // the size check. The limit itself is already hidden: 1e9 gives none, 999999999 is shown.
    if (!x || !std::isfinite(*x) || std::abs(*x) >= kLargestShownFigure)
        return std::nullopt;
    return x;
}

} // namespace

std::optional<QString> fmtNumber(double x, const QString &suffix)
{
    const std::optional<double> v = shown(x);
    if (!v)
        return std::nullopt;
    // The whole-number test looks at the unrounded value, so 3.0 gives "3" and 2.46 gives "2.5",
    // but 2.04 gives "2.0".
    const QString digits = *v == std::trunc(*v) ? QString::number(*v, 'f', 0) : QString::number(*v, 'f', 1);
    return digits + suffix;
}

QString fmtTime(const QDateTime &t)
{
    const QTime local = t.toLocalTime().time();
    // AM or PM is taken from the 24-hour value, since the 12-hour figure no longer tells them
    // apart. The minute is padded to two digits, so 5 becomes "05".
    return QStringLiteral("%1:%2 %3")
        .arg(display::hour12(local.hour()))
        .arg(local.minute(), 2, 10, QLatin1Char('0'))
        .arg(local.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

std::optional<QString> windowText(const plan::PlanDetails &d)
{
    // One known end is not enough: the callers then drop the window phrase or show a dash.
    if (!d.windowStart || !d.windowEnd)
        return std::nullopt;
    return QStringLiteral("from ") + fmtTime(*d.windowStart) + QStringLiteral(" to ") + fmtTime(*d.windowEnd);
}

QString energyText(const plan::PlanDetails &d)
{
    // The size limit is applied before the formatter sees the value, so an unusable figure becomes
    // a bare dash without plus sign or unit.
    const std::optional<double> kwh = shown(d.plannedKwh);
    return kwh ? QStringLiteral("+") + display::fmtKwh(kwh) : kDash;
}

QString titleFor(const plan::PlanDetails &d, Plan plan)
{
    const std::optional<QString> w = windowText(d);
    const QString k = energyText(d);
    if (d.isEmpty()) {
        // Indexed by the numeric value of the plan, so the entries must stay in the order of the
        // Plan enumerators, as must the tab labels of ControlView. A new plan needs an entry here
        // too.
        static const QString empty[] = {"SELL —", "STORE —", "SHIFT —", "HOLD —"};
        return empty[static_cast<int>(plan)];
    }
    switch (plan) {
    case Plan::Sell:
        return QStringLiteral("SELL ") + k + (w ? QStringLiteral(" to grid ") + *w : QString());
    // With 2.5 kWh and a known window this reads "STORE +2.5 kWh in battery from 1:00 PM to 3:00
    // PM"; without a window it ends after "battery".
    case Plan::Store:
        return QStringLiteral("STORE ") + k + QStringLiteral(" in battery")
            + (w ? QStringLiteral(" ") + *w : QString());
    // Shift and Hold are described by their window alone; a planned energy figure does not appear
    // in their titles.
    case Plan::Shift:
        return w ? QStringLiteral("SHIFT load ") + *w : QStringLiteral("SHIFT —");
    case Plan::Hold:
        return w ? QStringLiteral("HOLD export + storage changes ") + *w : QStringLiteral("HOLD —");
    }
    return {};
}

QString subtitleFor(const plan::PlanDetails &d, Plan plan)
{
    if (d.isEmpty())
        return QStringLiteral("Awaiting live device data");
    switch (plan) {
    case Plan::Sell: {
        // A missing price and one too large to show end in the same text, "—/kWh", which keeps the
        // unit. The gain below drops its unit with the figure, leaving "~—".
        const QString price = d.pricePerKwh ? fmtNumber(*d.pricePerKwh, QStringLiteral("/kWh")).value_or(kDash + "/kWh")
                                            : kDash + QStringLiteral("/kWh");
        const QString gain =
            d.estimatedGain ? fmtNumber(*d.estimatedGain, QStringLiteral(" KVT")).value_or(kDash) : kDash;
        return QStringLiteral("at ") + price + QStringLiteral("  \u00B7  ~") + gain;
    }
    case Plan::Store:
        return QStringLiteral("Charge battery using surplus power");
    case Plan::Shift:
        return QStringLiteral("Delay heavy loads into surplus window");
    case Plan::Hold:
        return QStringLiteral("Pause automated energy actions until live control data updates.");
    }
    return {};
}

QString powerLabelFor(const plan::PlanDetails &d, Plan plan)
{
    // Hold shows a dash even when the details carry a planned energy.
    if (d.isEmpty() || plan == Plan::Hold)
        return kDash;
    return energyText(d);
}

QString gainLabel(const plan::PlanDetails &d)
{
    const std::optional<QString> gain = d.estimatedGain ? fmtNumber(*d.estimatedGain) : std::nullopt;
    return gain ? QStringLiteral("Est. Gain: ~ ") + *gain + QStringLiteral(" KVT") : QStringLiteral("Est. Gain: —");
}

QString chargeLabel(const plan::PlanDetails &d)
{
    const std::optional<QString> charge = d.estimatedCharge ? fmtNumber(*d.estimatedCharge) : std::nullopt;
    return charge ? QStringLiteral("Est. Charge: ~ ") + *charge + QStringLiteral(" KVT")
                  : QStringLiteral("Est. Charge: —");
}

QString remainingLabel(const plan::PlanDetails &d, const QDateTime &now)
{
    if (!d.windowEnd)
        return kDash;
    // Negative once the end has passed. At exactly zero the window still counts as running and
    // reads "0h 00m remain".
    const qint64 ms = now.msecsTo(*d.windowEnd);
    if (ms < 0)
        return QStringLiteral("Ended");
    // Whole minutes, rounded down: 3959000 ms is 65 minutes and 59 seconds, giving 65 and so "1h
    // 05m remain". Hours do not roll over into days, so 1500 minutes read "25h 00m remain".
    const qint64 minutes = ms / 60000;
    return QStringLiteral("%1h %2m remain").arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QString fmtSurplus(std::optional<double> watts)
{
    return display::fmtW(watts) + QStringLiteral(" Surplus");
}

QString confirmLabel(Plan plan)
{
    switch (plan) {
    case Plan::Store:
        return QStringLiteral("Confirm Store Power");
    case Plan::Shift:
        return QStringLiteral("Confirm Shift Load");
    case Plan::Hold:
        return QStringLiteral("Confirm Hold Mode");
    // Sell leaves the switch for the final return, which also serves as the answer for a value
    // outside the enumerators.
    case Plan::Sell:
        break;
    }
    return QStringLiteral("Confirm Sell Power");
}

QString commandWord(Command command)
{
    switch (command) {
    case Command::Pending:
        return QStringLiteral("pending");
    case Command::Applied:
        return QStringLiteral("applied");
    case Command::NotApplied:
        return QStringLiteral("not applied yet");
    case Command::None:
        break;
    }
    return {};
}

} // namespace control
