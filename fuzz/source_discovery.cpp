// The source-discovery document: body bytes → the inverter setup page's
// readings, each entry chosen in turn, the page and the config a save sends.
#include "fuzz_input.h"

#include "features/inverter_setup/inverter_setup_logic.h"
#include "features/inverter_setup/inverter_setup_view.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace inverter_setup;
    const std::optional<QJsonObject> document = fuzz::bodyObject(fuzz::bytesOf(data, size));
    if (!document)
        return 0;

    hubReadyForLanScan(document);
    discoveryStatus(document);
    isScanning(document);

    // The first build has no choice set; the loop at the end builds the page again once for each
    // choice.
    InverterSetupInputs inputs;
    inputs.selectedId = QStringLiteral("KV-HUB-0001");
    inputs.state.document = document;
    buildView(inputs);

    // Entries from both lists are gathered before any is applied. A document that offers none
    // leaves this empty, and only the first build runs.
    QList<Choice> choices;
    for (const QJsonObject &entry : discoveredSources(document)) {
        discoveredTitle(entry);
        entryType(entry);
        entryId(entry);
        choices << chooseDiscovered(entry);
    }
    for (const QJsonObject &entry : manualSources(document)) {
        manualTitle(entry);
        manualReasonLabel(entry);
        choices << chooseManual(entry);
    }
    for (const Choice &choice : choices) {
        buildConnectorConfig(choice, std::nullopt);
        // The same inputs are reused, so each choice replaces the one before it while the document
        // and the selected hub stay as they were.
        inputs.state.choice = choice;
        buildView(inputs);
    }
    return 0;
}
