#include "app/providers/consent_providers.h"

#include "app/providers/dashboard_providers.h"

namespace {

std::optional<bool> boolEntry(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (value.isBool())
        return value.toBool();
    return std::nullopt;
}

} // namespace

std::optional<bool> consentAllowedFrom(const std::optional<DeviceSummary> &summary)
{
    if (!summary)
        return std::nullopt;
    return boolEntry(summary->consent, QStringLiteral("allowed"));
}

bool aiAllowedFrom(const std::optional<DeviceSummary> &summary)
{
    if (!summary)
        return false;
    if (const auto aiAllowed = boolEntry(summary->ai, QStringLiteral("ai_allowed")))
        return *aiAllowed;
    return boolEntry(summary->consent, QStringLiteral("allowed")).value_or(false);
}

const Provider<std::optional<bool>> consentAllowedProvider = computedProvider(
    [](Ref &ref) { return consentAllowedFrom(summaryOrNull(ref.watch(dashboardSummaryProvider))); },
    AutoDispose);

const Provider<bool> aiAllowedProvider = computedProvider(
    [](Ref &ref) { return aiAllowedFrom(summaryOrNull(ref.watch(dashboardSummaryProvider))); },
    AutoDispose);

const Provider<bool> aiLockedProvider =
    computedProvider([](Ref &ref) { return !ref.watch(aiAllowedProvider); }, AutoDispose);
