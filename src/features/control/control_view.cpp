#include "features/control/control_view.h"

#include "features/common/display_format.h"
#include "features/common/hub_report.h"
#include "models/plan_details.h"
#include "models/summary_readers.h"

#include <algorithm>

namespace control {

namespace {

plan::PlanDetails detailsOf(const std::optional<DeviceSummary> &summary)
{
    if (!summary)
        return {};
    return plan::fromPayloads(summary::control(*summary), summary::payload(*summary));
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

} // namespace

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
    return !autoShown(inputs) && !detailsOf(inputs.summary).isEmpty();
}

bool canMovePower(const ControlInputs &inputs)
{
    return canConfirm(inputs) && inputs.plan != Plan::Hold;
}

bool reflects(const DeviceSummary &summary, const QJsonObject &sent)
{
    const QJsonObject map = summary::control(summary);
    if (summary::controlAuto(summary) != std::optional<bool>(sent.value(QStringLiteral("auto")).toBool()))
        return false;
    const QJsonValue intent = sent.value(QStringLiteral("intent"));
    if (intent.isString() && map.value(QStringLiteral("intent")) != intent)
        return false;
    const QJsonValue status = map.value(QStringLiteral("command_status"));
    return !status.isString() || status.toString() == QLatin1String("applied");
}

ControlView buildView(const ControlInputs &inputs, const QDateTime &now)
{
    ControlView v;
    const QString hub = inputs.selectedId.trimmed();
    v.deviceText = QStringLiteral("Device: ") + (hub.isEmpty() ? QStringLiteral("—") : display::shownText(hub));

    const QJsonObject payload = inputs.summary ? summary::payload(*inputs.summary) : QJsonObject();
    v.surplusText = fmtSurplus(summary::surplusWOrText(payload));
    const std::optional<QDateTime> sample =
        inputs.summary ? summary::sampleOrLastSeen(*inputs.summary) : std::nullopt;
    if (sample)
        v.updatedText = QStringLiteral("Updated ") + display::ago(*sample, now);

    const QString action = summary::aiAction(payload);
    if (!action.isEmpty()) {
        v.timelineTitle = QStringLiteral("Last: ") + display::shownText(action.toUpper());
        if (sample)
            v.timelineAge = display::ago(*sample, now);
    }

    v.autoOn = autoShown(inputs);
    v.manual = !v.autoOn;
    v.busy = inputs.busy;
    v.modeEnabled = !inputs.busy;
    // The switch and the tile do the same; each says so.
    v.modeTip = v.autoOn ? QStringLiteral("AI auto mode is on: turn it off to steer the hub by hand")
                         : QStringLiteral("AI auto mode is off: turn it on to let the AI steer the hub");
    v.planIndex = static_cast<int>(inputs.plan);
    v.tabsEnabled = v.manual && !inputs.busy;

    const plan::PlanDetails details = detailsOf(inputs.summary);
    v.detailsTitle = titleFor(details, inputs.plan);
    v.detailsSubtitle = subtitleFor(details, inputs.plan);
    v.powerLabel = powerLabelFor(details, inputs.plan);
    v.gainLabel = gainLabel(details);
    v.chargeLabel = chargeLabel(details);
    v.remainingLabel = remainingLabel(details, now);
    const bool sliderOn = canMovePower(inputs);
    v.sliderEnabled = sliderOn && !inputs.busy;
    v.sliderValue = sliderOn ? std::clamp(inputs.powerFrac, 0.0, 1.0) : 0.0;
    v.commandText = commandWord(inputs.command);

    v.confirmLabel = confirmLabel(inputs.plan);
    v.confirmEnabled = canConfirm(inputs) && !inputs.busy;

    // A command needs the service and a hub: say why rather than fail into a toast.
    if (inputs.connectionLost)
        v.noticeText = QStringLiteral("Connection lost · controls come back once the service answers again");
    else if (hub.isEmpty())
        v.noticeText = hub_report::noHubLine();
    else if (inputs.summary)
        v.noticeText = hub_report::offlineLine(*inputs.summary, now);
    if (inputs.connectionLost || hub.isEmpty()) {
        v.modeEnabled = v.tabsEnabled = v.sliderEnabled = v.confirmEnabled = false;
    }
    return v;
}

} // namespace control
