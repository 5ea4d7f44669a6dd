/*
 * Writes a hub's plan into two JSON objects of a summary, as much of it as the level allows. The
 * caller's objects are added to in place: existing keys of the same name are replaced, others
 * stay.
 */
#include "plan_details.h"

#include <cmath>

namespace {

// Rounds to three decimals, so 0.28449 becomes 0.284.
double round3(double v)
{
    return std::round(v * 1000.0) / 1000.0;
}

QString iso(const QDateTime &t)
{
    return t.toUTC().toString(Qt::ISODate);
}

} // namespace

void PlanDetails::placeInto(HubSwitches::PlanDetails level, QJsonObject &control,
                            QJsonObject &payload) const
{
    using Level = HubSwitches::PlanDetails;
    if (level == Level::Absent)
        return;
    QJsonObject plan{{"intent", intent},
                     {"end_at", iso(windowEnd)},
                     {"planned_kwh", round3(plannedKwh)}};
    // At the partial level the payload is left untouched.
    if (level == Level::Complete) {
        plan.insert("window_start_ts", iso(windowStart));
        plan.insert("gain_kvt", round3(gainKvt));
        // Deeper and under other names, as a hub's market feed reports them.
        payload.insert("market", QJsonObject{{"tariff", QJsonObject{{"grid_price_per_kwh", round3(pricePerKwh)},
                                                                    {"currency", "EUR"}}}});
        payload.insert("settlement",
                       QJsonObject{{"estimate", QJsonObject{{"estimated_charge_kvt", round3(chargeKvt)}}}});
    }
    control.insert("plan", plan);
}
