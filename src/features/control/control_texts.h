#pragma once

#include "features/control/control_rules.h"
#include "models/plan_details.h"

#include <QDateTime>
#include <QString>

#include <optional>

// The control screen's words: the plan details, the figures, the confirm
// button and how far a change has come.
namespace control {

// Figures larger than this show "—": they are no plan anyone could carry
// out, and their digits would flood the card.
inline constexpr double kLargestShownFigure = 1e9;

// x without decimals when whole, else with one (rounded), then `suffix`;
// none beyond the largest shown figure.
std::optional<QString> fmtNumber(double x, const QString &suffix = {});
// "1:05 PM": the local time on the 12-hour clock.
QString fmtTime(const QDateTime &t);
// "from <start> to <end>" when both ends are known.
std::optional<QString> windowText(const plan::PlanDetails &d);
// "+2.5 kWh", or "—".
QString energyText(const plan::PlanDetails &d);

QString titleFor(const plan::PlanDetails &d, Plan plan);
QString subtitleFor(const plan::PlanDetails &d, Plan plan);
QString powerLabelFor(const plan::PlanDetails &d, Plan plan);
QString gainLabel(const plan::PlanDetails &d);
QString chargeLabel(const plan::PlanDetails &d);
// "1h 05m remain", "Ended" once the window is over, "—" without an end.
QString remainingLabel(const plan::PlanDetails &d, const QDateTime &now);

// "+1235 W Surplus"; "+— W Surplus" for none.
QString fmtSurplus(std::optional<double> watts);
// "Confirm Sell Power" and the like.
QString confirmLabel(Plan plan);
// "pending", "applied", "not applied yet"; empty for none.
QString commandWord(Command command);

} // namespace control
