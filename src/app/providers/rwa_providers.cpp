#include "app/providers/rwa_providers.h"

#include "app/providers/hub_feed.h"

const PollingProvider<std::optional<RwaSummary>> rwaSummaryProvider = pollingProvider<std::optional<RwaSummary>>(
    [](Ref ref, Emitter<std::optional<RwaSummary>> out) {
        return pollHub<RwaSummary>(std::move(ref), std::move(out),
                                   {&DeviceRepository::fetchRwaSummary, &FeedPauses::rwaPause, {}});
    },
    AutoDispose);
