// The oracle summary: body bytes → RwaSummary → the home page's oracle card.
#include "fuzz_input.h"

#include "features/home/home_view.h"
#include "models/rwa_summary.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::optional<QJsonObject> body = fuzz::bodyObject(fuzz::bytesOf(data, size));
    if (!body)
        return 0;
    RwaSummary oracle;
    try {
        oracle = RwaSummary::fromJson(*body);
    } catch (const DecodingError &) {
        return 0;
    }
    // The hub's own summary is left at its default, so the oracle is the only part of the inputs
    // that varies with the bytes.
    home::HomeInputs inputs;
    inputs.shown.page = LoadState::Data;
    inputs.shown.hubId = QStringLiteral("KV-HUB-0001");
    inputs.shown.summary = DeviceSummary();
    // Moved because the local is not read again.
    inputs.oracle = std::move(oracle);
    home::buildView(inputs, fuzz::fixedNow());
    return 0;
}
