/*
 * Computes the devices page from the account's hubs, the selected hub's summary and the search
 * text. The state of the selected hub is worked out once and used twice, in the header and in its
 * row, so the two cannot disagree. Other rows get a hint and an unknown status instead.
 */
#include "features/devices/devices_view.h"

#include "features/common/display_format.h"
#include "features/common/hub_report.h"
#include "features/devices/devices_logic.h"
#include "models/summary_readers.h"

namespace devices {

namespace {

const QString kLastSeen = QStringLiteral("Last seen: ");
const QString kConsent = QStringLiteral("Consent: ");

} // namespace

DevicesPage buildView(const DevicesInputs &inputs, const QDateTime &now)
{
    DevicesPage page;
    DevicesView &view = page.view;

    const QString selected = inputs.shown.hubId.trimmed();
    const DeviceSummary *hub = inputs.shown.get();
    // Without a summary the last report is empty and the status blank, which leads to "Offline"
    // and a dash for the age.
    const std::optional<QString> lastSeen = hub ? hub->lastSeenTs : std::nullopt;
    const QString status = hub ? summary::status(*hub) : QString();

    // Figures kept after a failed fetch are last known, never live.
    const bool online = inputs.shown.page == LoadState::Data && isOnline(status, lastSeen, now);
    const QString lastSeenText = kLastSeen + display::shownText(lastSeenLabel(lastSeen, now));
    const QString consentValue = display::consentWord(hub ? summary::consentAllowed(*hub) : std::nullopt);
    const QString statusText = online ? QStringLiteral("LIVE") : QStringLiteral("Offline");

    view.searchText = inputs.search;
    view.hasSelection = !selected.isEmpty();
    // With nothing selected the header keeps the defaults declared in DevicesView.
    if (view.hasSelection) {
        view.selectedId = display::shownText(selected);
        view.online = online;
        view.lastSeenText = lastSeenText;
        view.consentValue = consentValue;
        view.statusText = statusText;
        view.noticeText = hub_report::figuresNote(hub, inputs.shown.page == LoadState::Error, now);
    }

    // The selected hub is added before the search is applied, so a search can remove its row while
    // the header still shows it.
    for (const QString &id : filterIds(listedIds(inputs.accountIds, selected), inputs.search)) {
        DeviceRow row;
        row.deviceId = id;
        row.shownId = display::shownText(id);
        row.selected = id == selected;
        if (row.selected) {
            row.online = online;
            row.lastSeenText = lastSeenText;
            row.consentText = kConsent + consentValue;
            row.statusText = statusText;
        } else {
            row.hintText = QStringLiteral("Tap to select");
            // Only the selected hub is polled: an offline hub must not pass
            // for a live one by looking like the rest.
            row.statusText = QStringLiteral("Status unknown until selected");
        }
        page.rows.append(row);
    }
    // Counts the rows left after the search, not the hubs of the account.
    view.rowCount = int(page.rows.size());
    return page;
}

} // namespace devices
