/*
 * Derives two flags from the selected hub's summary, which both cells watch. After a change of hub
 * that summary is none until the new hub's arrives, so AI control counts as locked meanwhile.
 */
#include "app/providers/consent_providers.h"

#include "app/providers/dashboard_providers.h"
#include "models/summary_readers.h"

const Provider<std::optional<bool>> consentAllowedProvider = computedProvider(
    [](Ref &ref) -> std::optional<bool> {
        const std::optional<DeviceSummary> latest = watchHubSummary(ref, FeedKeep::KeepLast);
        return latest ? summary::consentAllowed(*latest) : std::nullopt;
    },
    AutoDispose);

const Provider<bool> aiLockedProvider = computedProvider(
    [](Ref &ref) {
        const std::optional<DeviceSummary> latest = watchHubSummary(ref, FeedKeep::KeepLast);
        return !(latest && summary::aiAllowed(*latest));
    },
    AutoDispose);
