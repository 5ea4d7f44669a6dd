#include "features/rec_details/rec_details_view.h"

#include "features/common/display_format.h"
#include "features/common/error_text.h"
#include "features/common/hub_report.h"
#include "models/json_helpers.h"
#include "models/summary_readers.h"

namespace rec_details {

RecDetailsView buildView(const RecDetailsInputs &in, const QDateTime &now)
{
    const Kind *kind = kindNamed(in.kind);
    const LoadState::Value page = in.shown.page;
    const DeviceSummary *summary = in.shown.get();
    const bool applying = in.applying;
    const bool failed = page == LoadState::Error;
    RecDetailsView view;
    view.page = page;
    view.applying = applying;
    if (failed)
        view.errorMessage = failureWords(in.shown.errorText);
    if (page == LoadState::Loading)
        return view;

    view.deviceId = in.shown.hubId.trimmed();
    if (!kind || view.deviceId.isEmpty() || !summary) {
        view.noDevice = !failed; // a failure with nothing kept shows its words alone
        view.deviceId.clear();
        return view;
    }
    // After a failure the last summary stays below the failure, as last known.
    view.figures = true;
    if (failed)
        view.noticeText = hub_report::figuresNote(summary, true, now);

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
    // Sent only from current figures: while the service fails, the bar says why.
    view.canApply = !applying && !failed;
    return view;
}

} // namespace rec_details
