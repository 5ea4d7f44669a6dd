#include "features/rec_details/rec_details_view.h"

#include "features/common/display_format.h"
#include "models/json_helpers.h"
#include "models/summary_readers.h"

namespace rec_details {

RecDetailsView buildView(const RecDetailsInputs &in)
{
    const Kind *kind = kindNamed(in.kind);
    const LoadState::Value page = in.shown.page;
    const QString &selectedDeviceId = in.shown.hubId;
    const DeviceSummary *summary = in.shown.get();
    const QString &errorText = in.shown.errorText;
    const bool applying = in.applying;
    RecDetailsView view;
    view.page = page;
    view.applying = applying;
    if (page == LoadState::Error) {
        view.errorMessage = display::shownText(errorText);
        return view;
    }
    if (page != LoadState::Data)
        return view;

    view.deviceId = selectedDeviceId.trimmed();
    if (!kind || view.deviceId.isEmpty() || !summary) {
        view.noDevice = true;
        view.deviceId.clear();
        return view;
    }

    view.actionWord = kind->actionWord;
    view.why = display::shownText(whyText(summary->ai));
    const ControlEntries control = controlFor(*kind, summary->ai);
    view.control = controlObject(control);
    view.controlEmpty = control.isEmpty();
    view.adviceNote = display::shownText(adviceNote(summary->ai));
    for (const ControlEntry &entry : control)
        view.controlRows.append({display::shownText(entry.key), display::shownText(json::textOf(entry.value))});
    const QJsonObject telemetry = summary::payload(*summary);
    for (const QString &key : kind->telemetryKeys)
        view.telemetryRows.append({key, display::shownText(dash(telemetry.value(key)))});
    view.canApply = !applying;
    return view;
}

} // namespace rec_details
