/*
 * Decides what the control screen may do and what it sends, using only the arguments given. The
 * permissions build on each other: autoShown feeds canConfirm, which feeds canMovePower. The
 * request builders write the same keys that reflects later compares with the hub's summary, so a
 * renamed key has to change in both places.
 */
#include "features/control/control_rules.h"

#include "models/summary_readers.h"

namespace control {

Plan planAt(int index)
{
    if (index < 0 || index >= kPlanCount)
        return Plan::Sell;
    // The cast relies on the enum's values running from 0 in tab order, with kPlanCount equal to
    // their number.
    return static_cast<Plan>(index);
}

QString intentOf(Plan plan)
{
    switch (plan) {
    case Plan::Store:
        return QStringLiteral("store");
    case Plan::Shift:
        return QStringLiteral("shift");
    case Plan::Hold:
        return QStringLiteral("hold");
    case Plan::Sell:
        // Sell shares the final return, which also covers a value outside the enum.
        break;
    }
    return QStringLiteral("sell");
}

plan::PlanDetails planDetailsOf(const std::optional<DeviceSummary> &summary)
{
    if (!summary)
        return {};
    return plan::fromPayloads(summary::control(*summary), summary::payload(*summary));
}

bool autoShown(const ControlInputs &inputs)
{
    if (inputs.userAuto)
        return *inputs.userAuto;
    if (inputs.summary)
        return summary::controlAuto(*inputs.summary).value_or(true);
    return true;
}

bool canConfirm(const ControlInputs &inputs)
{
    return !autoShown(inputs) && !planDetailsOf(inputs.summary).isEmpty();
}

bool canMovePower(const ControlInputs &inputs)
{
    // Hold can be confirmed but has no power to set.
    return canConfirm(inputs) && inputs.plan != Plan::Hold;
}

bool reflects(const DeviceSummary &summary, const QJsonObject &sent)
{
    const QJsonObject map = summary::control(summary);
    // Compared as optionals, so a summary without a mode matches neither true nor false.
    if (summary::controlAuto(summary) != std::optional<bool>(sent.value(QStringLiteral("auto")).toBool()))
        return false;
    const QJsonValue intent = sent.value(QStringLiteral("intent"));
    // An automatic request has no intent, so only its mode is compared. For a manual "store", a
    // summary still reading "sell" fails here.
    if (intent.isString() && map.value(QStringLiteral("intent")) != intent)
        return false;
    const QJsonValue status = map.value(QStringLiteral("command_status"));
    // A missing status is accepted, since the matching mode and intent then have to suffice; any
    // text other than "applied" keeps the command waiting.
    return !status.isString() || status.toString() == QLatin1String("applied");
}

QString requestedAt(const QDateTime &now)
{
    // QDateTime holds milliseconds, so the microsecond digits are always zero and left out.
    return now.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"));
}

QJsonObject autoRequest(bool on, const QDateTime &now)
{
    return QJsonObject{{"requested_at", requestedAt(now)},
                       {"source", "mobile_app"},
                       {"mode", on ? "auto" : "manual"},
                       {"auto", on}};
}

QJsonObject manualRequest(Plan plan, double powerFrac, const QDateTime &now)
{
    return QJsonObject{{"requested_at", requestedAt(now)},
                       {"source", "mobile_app"},
                       {"auto", false},
                       {"intent", intentOf(plan)},
                       {"power_frac", powerFrac}};
}

} // namespace control
