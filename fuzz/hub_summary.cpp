// The hub summary: body bytes → DeviceSummary → the readers the screens
// apply to it → the home page and its energy chart.
#include "fuzz_input.h"

#include "features/common/energy_trace.h"
#include "features/home/home_logic.h"
#include "features/home/home_view.h"
#include "models/device_summary.h"
#include "models/plan_details.h"
#include "models/summary_readers.h"

#include <QSizeF>

// Results are dropped throughout: a run reports a fault only when a call crashes, fails a check or
// lets an exception out. DecodingError is caught around the decoding alone, so one thrown by a
// reader further down ends the run as a failure.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::optional<QJsonObject> body = fuzz::bodyObject(fuzz::bytesOf(data, size));
    if (!body)
        return 0;
    DeviceSummary summary;
    try {
        summary = DeviceSummary::fromJson(*body);
    } catch (const DecodingError &) {
        return 0;
    }
    // The page, the estimate and the chart all get this one instant, so they judge the samples
    // against the same time.
    const QDateTime now = fuzz::fixedNow();

    summary::status(summary);
    summary::lastSeen(summary);
    summary::consentAllowed(summary);
    summary::aiAllowed(summary);
    summary::sampleTime(summary);
    summary::sampleOrLastSeen(summary);
    summary::controlAuto(summary);
    summary::connectorConfig(summary);
    summary::connectorType(summary);
    summary::sourceConnectorType(summary);
    summary::events24h(summary);
    const QJsonObject payload = summary::payload(summary);
    summary::surplusW(payload);
    summary::surplusWOrText(payload);
    summary::aiAction(payload);
    // The keys come from the input itself, so both number readers meet whatever value types the
    // body holds, under names no screen asks for.
    for (const QString &key : payload.keys()) {
        summary::number(payload, key);
        summary::numberOrText(payload, key);
    }
    plan::fromPayloads(summary::control(summary), payload);

    home::HomeInputs inputs;
    inputs.shown.hubId = QStringLiteral("KV-HUB-0001");
    inputs.shown.summary = summary;
    inputs.shown.errorText = QStringLiteral("ApiError");
    // The summary and the error text stay set in every round, so the page is also built from mixed
    // states, such as Loading with a summary already there.
    for (const LoadState::Value page : {LoadState::Loading, LoadState::Data, LoadState::Error}) {
        inputs.shown.page = page;
        home::buildView(inputs, now);
    }

    const trace_samples::SeriesSamples samples = summary.traceSamples();
    home::estimateKwhToday(samples.value(QStringLiteral("export_w")), now);
    // A series the body lacks comes back from value() as an empty default, so the chart functions
    // also run without samples.
    for (const QString &series : energy_chart::seriesKeys()) {
        const QList<energy_chart::TraceLine> lines = energy_chart::traceLines(samples.value(series), now);
        energy_chart::areaWattHours(lines);
        energy_chart::hasTrace(lines);
        const double yMax = energy_chart::niceMax(lines);
        const QList<QPolygonF> plotted = energy_chart::plot(lines, QSizeF(640, 240), now, yMax);
        energy_chart::area(plotted, 240);
        // 320 is halfway across the 640-wide plot; timeAtX turns that position back into a time
        // for the lookup.
        energy_chart::nearestSample(lines, energy_chart::timeAtX(320, 640, now), 900);
    }
    energy_chart::tracesCsv(samples, now);
    return 0;
}
