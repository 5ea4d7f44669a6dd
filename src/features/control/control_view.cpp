/*
 * Builds the complete state of the control page from the inputs and one moment in time. The
 * summary supplies the surplus, the age, the last action and the plan details, the rules decide
 * what may be operated, and the text functions supply the wording. Flags are first computed from
 * mode and busy state. The connection and hub checks come last because they override those flags.
 */
#include "features/control/control_view.h"

#include "features/control/control_texts.h"

#include "features/common/display_format.h"
#include "features/common/hub_report.h"
#include "models/summary_readers.h"

#include <algorithm>

namespace control {

ControlView buildView(const ControlInputs &inputs, const QDateTime &now)
{
    ControlView v;
    const QString hub = inputs.selectedId.trimmed();
    v.deviceText = QStringLiteral("Device: ") + (hub.isEmpty() ? QStringLiteral("—") : display::shownText(hub));

    // Without a summary the readers below work on an empty object, so they need no separate
    // branch.
    const QJsonObject payload = inputs.summary ? summary::payload(*inputs.summary) : QJsonObject();
    v.surplusText = fmtSurplus(summary::surplusWOrText(payload));
    const std::optional<QDateTime> sample =
        inputs.summary ? summary::sampleOrLastSeen(*inputs.summary) : std::nullopt;
    // Without a sample time the default "Updated —" stays in place.
    if (sample)
        v.updatedText = QStringLiteral("Updated ") + display::ago(*sample, now);

    const QString action = summary::aiAction(payload);
    // The age belongs to the action: with no action the timeline keeps its default title and an
    // empty age, even when the sample time is known.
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
    // The same number selects the tab, so the plan values must match the order of tabLabels and
    // tabIcons.
    v.planIndex = static_cast<int>(inputs.plan);
    v.tabsEnabled = v.manual && !inputs.busy;

    const plan::PlanDetails details = planDetailsOf(inputs.summary);
    v.detailsTitle = titleFor(details, inputs.plan);
    v.detailsSubtitle = subtitleFor(details, inputs.plan);
    v.powerLabel = powerLabelFor(details, inputs.plan);
    v.gainLabel = gainLabel(details);
    v.chargeLabel = chargeLabel(details);
    v.remainingLabel = remainingLabel(details, now);
    const bool sliderOn = canMovePower(inputs);
    v.sliderEnabled = sliderOn && !inputs.busy;
    // The position depends on whether power can be moved, not on busy: during a command the slider
    // is locked but keeps its place. A fraction of 1.3 is shown as 1.0.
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
    // Must follow the assignments above, which would otherwise switch the controls on again. An
    // offline hub is not part of this test, so it gets a notice but keeps its controls as
    // computed.
    if (inputs.connectionLost || hub.isEmpty()) {
        v.modeEnabled = v.tabsEnabled = v.sliderEnabled = v.confirmEnabled = false;
    }
    return v;
}

} // namespace control
