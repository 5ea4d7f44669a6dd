#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>

#include <optional>

// The plan a hub's backend proposes for its next window. The backend puts
// these figures wherever its feeds happen to: in the summary's "control"
// map or in the telemetry payload, at any depth, under several names.
namespace plan {

struct PlanDetails
{
    std::optional<QDateTime> windowStart;
    std::optional<QDateTime> windowEnd;
    std::optional<double> plannedKwh;
    std::optional<double> pricePerKwh;
    std::optional<double> estimatedGain;   // KVT
    std::optional<double> estimatedCharge; // KVT

    // All six absent.
    bool isEmpty() const;
    bool operator==(const PlanDetails &) const = default;
};

// The names each field goes by, in the order they are tried.
extern const QStringList kWindowStartKeys;
extern const QStringList kWindowEndKeys;
extern const QStringList kPlannedKwhKeys;
extern const QStringList kPricePerKwhKeys;
extern const QStringList kGainKeys;
extern const QStringList kChargeKeys;

// Depth first: the first non-null value under any of `keys` at the
// object's own level (in key order), else the first found in its nested
// objects (in the object's order, each searched the same way). Lists are
// not searched. Undefined when there is none.
QJsonValue findDeepValue(const QJsonObject &object, const QStringList &keys);

// A JSON number, or text spelling a decimal number; none otherwise (also
// for "NaN" and for anything beyond the double range).
std::optional<double> asDouble(const QJsonValue &value);

// ISO 8601 text, or a number of seconds (up to 10^12) or else milliseconds
// since 1970 (whole part; zero or less gives none). An instant past the
// 8.64e15 ms every clock agrees on gives none rather than an overflow.
std::optional<QDateTime> asDate(const QJsonValue &value);

// Each field from the control map first, the payload second. A value
// found that does not convert leaves the field absent: the search does not
// go on to the payload.
PlanDetails fromPayloads(const QJsonObject &control, const QJsonObject &payload);

} // namespace plan
