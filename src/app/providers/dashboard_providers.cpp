/*
 * Connects the summary feed to the shared polling loop and keeps its side results in cells of
 * their own. For each answer pollHub sets the latency, stores the raw payload and the history
 * samples, sends the summary and then names its hub. watchHubSummary compares that name with the
 * selected hub, so a summary left from another hub is withheld.
 */
#include "app/providers/dashboard_providers.h"

#include "app/device_state.h"
#include "app/providers/diagnostics_providers.h"
#include "app/providers/history_providers.h"
#include "app/providers/rwa_providers.h"

const PollingProvider<std::optional<DeviceSummary>> dashboardSummaryProvider =
    pollingProvider<std::optional<DeviceSummary>>(
        [](Ref ref, Emitter<std::optional<DeviceSummary>> out) {
            // The initialisers are positional and must follow the field order of HubFeed.
            return pollHub<DeviceSummary>(
                std::move(ref), std::move(out),
                {&DeviceRepository::fetchSummary, &FeedPauses::summaryPause,
                 [](Ref &run, std::optional<int> elapsedMs) { run.set(dashboardApiLatencyMsProvider, elapsedMs); },
                 &dashboardSummaryHubProvider, &summaryHealthProvider,
                 [](Ref &run, const QString &hub, const DeviceSummary &summary) {
                     // Changes the shared holder in place, so the cell itself is not set. This
                     // callback runs inside pollHub's try: an exception here counts as a failed
                     // fetch and the summary is not sent.
                     run.read(receivedPayloadsProvider)->summary = {hub, summary.received};
                     recordSummary(run, hub, summary);
                 },
                 "summary feed"});
        },
        AutoDispose);

const SettableProvider<std::optional<QString>> dashboardSummaryHubProvider =
    settableProvider<std::optional<QString>>(std::nullopt, KeepAlive);

const SettableProvider<std::optional<int>> dashboardApiLatencyMsProvider =
    settableProvider<std::optional<int>>(std::nullopt, KeepAlive);

std::optional<DeviceSummary> summaryOrNull(const SummaryFeedValue &value)
{
    // Two cases end as none: a null pointer when the feed holds no value, and an empty optional
    // when it could not poll.
    if (const std::optional<DeviceSummary> *summary = value.valuePtr())
        return *summary;
    return std::nullopt;
}

std::optional<DeviceSummary> watchHubSummary(Ref &ref, FeedKeep keep)
{
    return shownHubValue(ref.watch(dashboardSummaryProvider), ref.watch(dashboardSummaryHubProvider),
                         ref.watch(selectedDeviceIdProvider), keep);
}

void refetchHubFeeds(Scope &scope)
{
    scope.invalidate(dashboardSummaryProvider);
    scope.invalidate(rwaSummaryProvider);
}
