/*
 * Computes everything the page shows from a single inputs value: the texts, both option lists and
 * whether a save is allowed. buildView keeps no state, so the model can run it after every change.
 * It first settles the hub and the effective source type, then uses that type with the chosen
 * source id to mark rows as selected. The model shares deviceIdOf for its requests and reads the
 * scanning flag to decide whether to look again.
 */
#include "features/inverter_setup/inverter_setup_view.h"

#include "features/common/display_format.h"
#include "models/json_helpers.h"

namespace inverter_setup {

namespace {

QString discoveryLead(const InverterSetupInputs &inputs, bool anyDiscovered)
{
    // The first match wins, so the order is a ranking: a running fetch hides older results, an
    // error comes before rows kept from an earlier answer, and found sources come before the hint
    // to refresh. The last text also covers having no document yet.
    const PageState &state = inputs.state;
    if (state.loading)
        return QStringLiteral("Checking hub-side LAN source discovery for this device...");
    if (state.loadError)
        return QStringLiteral("Could not load LAN discovery right now. You can still choose the inverter family "
                              "manually.");
    if (anyDiscovered)
        return QStringLiteral("These LAN source paths were returned by the current hub runtime. Pick one to save "
                              "it as the optimization source.");
    if (hubReadyForLanScan(state.document))
        return QStringLiteral("No LAN source candidates have been reported yet. Refresh after the hub scans the "
                              "local network.");
    return QStringLiteral("LAN scanning is handled by the paired hub, not desktop Bluetooth. Choose a manufacturer "
                          "manually while the hub scan path warms up.");
}

void fillHubPanel(InverterSetupView &view, const std::optional<DeviceSummary> &summary)
{
    // Three states: no summary known, a hub that has reported at some time, and one that has not.
    // A blank timestamp counts the same as a missing one.
    if (!summary) {
        view.hubHeadline = QStringLiteral("Hub paired locally");
        view.hubBody = QStringLiteral("Once the hub checks in over Wi-Fi, desktop can help save the LAN inverter "
                                      "source path.");
    } else if (!summary->lastSeenTs.value_or(QString()).trimmed().isEmpty()) {
        view.hubHeadline = QStringLiteral("Hub online");
        view.hubBody = QStringLiteral("The hub is online. Detected LAN sources will appear here when the hub "
                                      "runtime reports discovery results.");
    } else {
        view.hubHeadline = QStringLiteral("Awaiting first hub check-in");
        view.hubBody = QStringLiteral("The hub is assigned but has not sent telemetry yet. LAN discovery can start "
                                      "after the first check-in.");
    }
}

} // namespace

bool isScanning(const std::optional<QJsonObject> &document)
{
    if (!document)
        return false;
    // Either signal is enough. A status of " Scanning " matches after trimming and lower-casing,
    // and a document with another status still counts when its hub object has scanning set to
    // true.
    if (json::textOr(document->value(QStringLiteral("status")), QString()).trimmed().toLower()
        == QLatin1String("scanning"))
        return true;
    const QJsonValue hub = document->value(QStringLiteral("hub"));
    return hub.isObject() && json::isTrue(hub.toObject().value(QStringLiteral("scanning")));
}

QString deviceIdOf(const InverterSetupInputs &inputs)
{
    // A selection of only spaces counts as none: with "  " selected and "hub-7 " in the route, the
    // result is "hub-7".
    const QString selected = inputs.selectedId.trimmed();
    return selected.isEmpty() ? inputs.routeDeviceId.trimmed() : selected;
}

InverterSetupPage buildView(const InverterSetupInputs &inputs)
{
    const QString deviceId = deviceIdOf(inputs);
    // Not the same as hasDevice: a hub known only from the route sets hasDevice but leaves this
    // false, and the wait for the summary further down applies only to a selected hub.
    const bool hubSelected = !inputs.selectedId.trimmed().isEmpty();
    const PageState &state = inputs.state;
    const std::optional<DeviceSummary> &summary = inputs.summary;
    InverterSetupPage page;
    InverterSetupView &view = page.view;

    view.hasDevice = !deviceId.isEmpty();
    if (view.hasDevice)
        view.deviceText = display::shownText(deviceId);
    fillHubPanel(view, summary);

    // Falls back to the stored family and then to the first one, so a row can be marked before the
    // user picks anything. With no choice and no profile this is "fronius", and its manual row
    // shows as selected.
    const QString effective = effectiveSourceType(state.choice.sourceType, summary);
    view.currentSource = display::shownText(labelForSourceType(effective));
    view.hubTransport = display::shownText(transportConnectorType(summary));

    const QList<QJsonObject> discovered = discoveredSources(state.document);
    view.discoveryLead = discoveryLead(inputs, !discovered.isEmpty());
    view.loading = state.loading;
    view.discoveryLine = state.loading
        ? QStringLiteral("Checking...")
        : QStringLiteral("Discovery status: ") + display::shownText(discoveryStatus(state.document));
    view.loadError = state.loadError ? display::shownText(*state.loadError) : QString();
    // After a failed fetch the state still holds the earlier document. Without the error test, an
    // old scanning answer would keep the page announcing checks and the model restarting its
    // timer.
    view.scanning = !state.loadError && isScanning(state.document);
    if (view.scanning)
        view.scanningText = QString::fromUtf8("The hub is scanning the local network\u2026 this page checks again "
                                              "every few seconds.");

    // Comes from the current choice alone, not from an id in the stored config. It is empty before
    // a choice and after a manual one.
    const QString selectedId = state.choice.sourceId.value_or(QString()).trimmed();
    for (const QJsonObject &entry : discovered) {
        // Type and id must both match, which tells two units of one make apart: with "inv-1"
        // chosen, another SolarEdge row with id "inv-2" stays unmarked.
        page.discovered.append(
            {display::shownText(discoveredTitle(entry)),
             display::shownText(QStringLiteral("Detected ") + labelForSourceType(json::textOr(
                                    entry.value(QStringLiteral("source_type")), QString()))),
             entryType(entry) == effective && entryId(entry) == selectedId});
    }
    for (const QJsonObject &entry : manualSources(state.document)) {
        // An id means a discovered source was picked, so the manual row of the same family is left
        // unmarked. Without this test, choosing SolarEdge "inv-1" would also mark the SolarEdge
        // row here.
        page.manual.append({display::shownText(manualTitle(entry)), manualReasonLabel(entry),
                            entryType(entry) == effective && selectedId.isEmpty()});
    }

    // The success flag has meaning only together with a message, so both are copied or neither is.
    if (state.statusMessage) {
        view.statusMessage = *state.statusMessage;
        view.statusOk = state.statusOk;
    }
    view.saving = state.saving;
    // A running save takes precedence over the summary check, so its label shows and no Retry is
    // offered meanwhile. When neither branch applies, the save fields keep the initial values of
    // the view.
    if (state.saving) {
        view.saveLabel = QStringLiteral("Saving...");
        view.canSave = false;
    } else if (hubSelected && !summary) {
        // Until the hub's stored profile is known, a save would replace it with a bare one.
        view.canSave = false;
        // Retry appears only after the feed has failed; while the summary is still on its way the
        // hint just asks for patience. InverterSetupModel::retrySummary relies on this flag and
        // does nothing when it is false.
        view.canRetrySummary = inputs.summaryFailed;
        view.saveHint = inputs.summaryFailed
                            ? QString::fromUtf8("Could not load the hub\u2019s saved profile. Check the connection, "
                                                "then Retry.")
                            : QString::fromUtf8("Waiting for the hub\u2019s saved profile\u2026");
    }
    return page;
}

} // namespace inverter_setup
