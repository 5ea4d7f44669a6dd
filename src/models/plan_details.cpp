/*
 * Collects the figures of a proposed plan from two JSON maps whose layout is not fixed. For each
 * field, fromPayloads hands a list of accepted names and a converter to search, which looks
 * through the control map and then the payload with findDeepValue. The raw value found is
 * converted by asDouble or asDate, and a field that is not found or does not convert stays absent.
 */
#include "models/plan_details.h"

#include "models/json_helpers.h"

#include <cmath>

namespace plan {

const QStringList kWindowStartKeys{"window_start_ts", "start_ts", "from_ts", "window_start", "start_at", "startAt"};
const QStringList kWindowEndKeys{"window_end_ts", "end_ts", "until_ts", "window_end", "end_at", "endAt"};
const QStringList kPlannedKwhKeys{"planned_kwh", "energy_kwh", "recommended_kwh", "kwh", "amount_kwh"};
const QStringList kPricePerKwhKeys{"price_per_kwh", "grid_price_per_kwh", "price"};
const QStringList kGainKeys{"est_gain_kvt", "gain_kvt", "estimated_gain_kvt"};
const QStringList kChargeKeys{"est_charge_kvt", "charge_kvt", "estimated_charge_kvt"};

namespace {

// The largest instant most clocks can hold: 100 000 000 days after 1970.
constexpr double kMaxEpochMs = 8.64e15;

template<class T, class Convert>
std::optional<T> search(const QJsonObject &control, const QJsonObject &payload, const QStringList &keys,
                        Convert convert)
{
    // findDeepValue passes over nulls, so a name that is null throughout the control map still
    // lets the payload be searched.
    QJsonValue found = findDeepValue(control, keys);
    if (found.isUndefined())
        found = findDeepValue(payload, keys);
    if (found.isUndefined())
        return std::nullopt;
    return convert(found);
}

} // namespace

bool PlanDetails::isEmpty() const
{
    return !windowStart && !windowEnd && !plannedKwh && !pricePerKwh && !estimatedGain && !estimatedCharge;
}

QJsonValue findDeepValue(const QJsonObject &object, const QStringList &keys)
{
    // All names are tried at this level before any nested object, so depth outweighs name order:
    // {"kwh": 3, "plan": {"planned_kwh": 5}} gives 3 for the planned energy. A name that holds an
    // object is returned as that object, not searched inside.
    for (const QString &key : keys) {
        const QJsonValue value = object.value(key);
        if (!json::isAbsent(value))
            return value;
    }
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it->isObject())
            continue;
        const QJsonValue nested = findDeepValue(it->toObject(), keys);
        if (!nested.isUndefined())
            return nested;
    }
    return QJsonValue(QJsonValue::Undefined);
}

std::optional<double> asDouble(const QJsonValue &value)
{
    if (value.isDouble()) {
        const double x = value.toDouble();
        return std::isfinite(x) ? std::optional<double>(x) : std::nullopt;
    }
    if (value.isString())
        return json::parseDecimal(value.toString());
    return std::nullopt;
}

std::optional<QDateTime> asDate(const QJsonValue &value)
{
    if (value.isString())
        return json::parseIsoDateTime(value.toString());
    if (!value.isDouble())
        return std::nullopt;
    // Truncating before the test below turns 0.9 into 0, which gives none. NaN and infinity pass
    // through trunc unchanged and are caught there too.
    const double n = std::trunc(value.toDouble());
    // Checked as a real before any conversion to an integer, which would
    // be undefined for a value out of range.
    if (!std::isfinite(n) || n <= 0)
        return std::nullopt;
    // 1700000000 is taken as seconds and becomes 1700000000000 ms, while 1700000000000 is above
    // 1e12 and is kept as milliseconds. Seconds reach at most 1e15 ms, so only a number already in
    // milliseconds can exceed the limit below.
    const double ms = n <= 1e12 ? n * 1000.0 : n;
    if (ms > kMaxEpochMs)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(ms), Qt::UTC);
}

PlanDetails fromPayloads(const QJsonObject &control, const QJsonObject &payload)
{
    // Each field is searched for separately, so one result can mix figures from the control map
    // and the payload.
    PlanDetails d;
    d.windowStart = search<QDateTime>(control, payload, kWindowStartKeys, asDate);
    d.windowEnd = search<QDateTime>(control, payload, kWindowEndKeys, asDate);
    d.plannedKwh = search<double>(control, payload, kPlannedKwhKeys, asDouble);
    d.pricePerKwh = search<double>(control, payload, kPricePerKwhKeys, asDouble);
    d.estimatedGain = search<double>(control, payload, kGainKeys, asDouble);
    d.estimatedCharge = search<double>(control, payload, kChargeKeys, asDouble);
    return d;
}

} // namespace plan
