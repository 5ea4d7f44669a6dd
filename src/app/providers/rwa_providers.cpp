/*
 * Feeds the selected hub's oracle summary by handing pollHub the fetch method, the pause and the
 * callbacks to run. Besides the emitted value, a poll leaves its time, its hub and its received
 * payload in other cells.
 */
#include "app/providers/rwa_providers.h"

#include "app/providers/diagnostics_providers.h"
#include "app/providers/hub_feed.h"

const PollingProvider<std::optional<RwaSummary>> rwaSummaryProvider = pollingProvider<std::optional<RwaSummary>>(
    [](Ref ref, Emitter<std::optional<RwaSummary>> out) {
        return pollHub<RwaSummary>(std::move(ref), std::move(out),
                                   {&DeviceRepository::fetchRwaSummary, &FeedPauses::rwaPause,
                                    [](Ref &run, std::optional<int> elapsedMs) {
                                        // The elapsed time serves only as a sign that an answer
                                        // came: with one, the present UTC time is stored; without
                                        // one, the stored time is cleared.
                                        run.set(rwaReadAtProvider,
                                                elapsedMs ? std::optional(QDateTime::currentDateTimeUtc())
                                                          : std::nullopt);
                                    },
                                    &rwaSummaryHubProvider, nullptr,
                                    [](Ref &run, const QString &hub, const RwaSummary &summary) {
                                        run.read(receivedPayloadsProvider)->oracle = {hub, summary.received};
                                    },
                                    "oracle feed"});
    },
    AutoDispose);

// Kept alive, unlike the feed itself, so the value outlasts the feed's disposal.
const SettableProvider<std::optional<QString>> rwaSummaryHubProvider =
    settableProvider<std::optional<QString>>(std::nullopt, KeepAlive);

const SettableProvider<std::optional<QDateTime>> rwaReadAtProvider =
    settableProvider<std::optional<QDateTime>>(std::nullopt, KeepAlive);
