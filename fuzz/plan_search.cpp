// Plan-detail search: a body object whose "control" and "payload" stand for
// the summary's two maps (or, failing those, the whole object for both)
// → the plan details → the texts the control screen shows.
#include "fuzz_input.h"

#include "features/control/control_texts.h"
#include "models/plan_details.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::optional<QJsonObject> body = fuzz::bodyObject(fuzz::bytesOf(data, size));
    if (!body)
        return 0;
    const QJsonValue control = body->value(QLatin1String("control"));
    const QJsonValue payload = body->value(QLatin1String("payload"));
    const QJsonObject controlMap = control.isObject() ? control.toObject() : *body;
    const QJsonObject payloadMap = payload.isObject() ? payload.toObject() : *body;

    for (const QStringList *keys : {&plan::kWindowStartKeys, &plan::kWindowEndKeys, &plan::kPlannedKwhKeys,
                                    &plan::kPricePerKwhKeys, &plan::kGainKeys, &plan::kChargeKeys}) {
        const QJsonValue found = plan::findDeepValue(*body, *keys);
        plan::asDouble(found);
        plan::asDate(found);
    }

    const plan::PlanDetails details = plan::fromPayloads(controlMap, payloadMap);
    details.isEmpty();
    const QDateTime now = fuzz::fixedNow();
    control::windowText(details);
    control::energyText(details);
    control::gainLabel(details);
    control::chargeLabel(details);
    control::remainingLabel(details, now);
    for (int i = 0; i < control::kPlanCount; ++i) {
        const control::Plan plan = control::planAt(i);
        control::titleFor(details, plan);
        control::subtitleFor(details, plan);
        control::powerLabelFor(details, plan);
    }
    return 0;
}
