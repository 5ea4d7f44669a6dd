#pragma once

#include "models/device_summary.h"
#include "models/plan_details.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

// The control screen's rules: the plans, what the page is built from, when
// each control may act, when the hub shows a change carried out, and the two
// control requests.
namespace control {

// In tab order.
enum class Plan { Sell, Store, Shift, Hold };
inline constexpr int kPlanCount = 4;

// The plan of tab `index`; Sell for an index out of range.
Plan planAt(int index);
// "sell", "store", "shift", "hold".
QString intentOf(Plan plan);

// How far a confirmed change has come, as the summaries after it show.
enum class Command { None, Pending, Applied, NotApplied };

// What the page is built from.
struct ControlInputs
{
    QString selectedId;
    std::optional<DeviceSummary> summary; // none: no summary for this hub yet
    // The switch as the user last set it; none: follow the hub.
    std::optional<bool> userAuto;
    Plan plan = Plan::Sell;
    double powerFrac = 0.6;
    bool busy = false; // a request of this page is in flight
    Command command = Command::None;
    // The summary feed fails for want of the service (not a refused session).
    bool connectionLost = false;
};

// The plan details the hub's summary gives; empty without one.
plan::PlanDetails planDetailsOf(const std::optional<DeviceSummary> &summary);
// The mode the page shows: the user's choice, else the hub's own, else automatic.
bool autoShown(const ControlInputs &inputs);
// Whether the confirm rule holds, busy or not.
bool canConfirm(const ControlInputs &inputs);
// Whether the slider's rule holds, busy or not.
bool canMovePower(const ControlInputs &inputs);
// Whether the hub's summary shows `sent` carried out: its mode (and, for a
// manual confirmation, its intent) match, and a "command_status" it gives
// reads "applied".
bool reflects(const DeviceSummary &summary, const QJsonObject &sent);

// The instant in UTC to the millisecond: 2025-03-01T10:15:00.123Z.
QString requestedAt(const QDateTime &now);
// {"requested_at", "source", "mode", "auto"}: switching automatic mode.
QJsonObject autoRequest(bool on, const QDateTime &now);
// {"requested_at", "source", "auto": false, "intent", "power_frac"}.
QJsonObject manualRequest(Plan plan, double powerFrac, const QDateTime &now);

} // namespace control
