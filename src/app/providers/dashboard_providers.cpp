#include "app/providers/dashboard_providers.h"

#include <QElapsedTimer>

#include <memory>

#include "app/providers/feed_pauses.h"
#include "repositories/repository_providers.h"

namespace {

QCoro::Task<void> summaryLoop(Ref ref, Emitter<std::optional<DeviceSummary>> out)
{
    const std::optional<QString> hubId = watchPollableHubId(ref);
    if (!hubId) {
        ref.set(dashboardApiLatencyMsProvider, std::nullopt);
        out.send(std::nullopt);
        co_return;
    }

    const std::shared_ptr<DeviceRepository> repository = ref.read(deviceRepositoryProvider);
    const std::chrono::milliseconds pause = ref.read(feedPausesProvider).summaryPause;
    // Set when this run is replaced or dropped. A fetch still in flight then
    // completes, but its answer is neither measured nor sent.
    const auto stopped = std::make_shared<bool>(false);
    ref.onDispose([stopped] { *stopped = true; });
    const auto running = [&] { return !*stopped && ref.isCurrent(); };

    while (running()) {
        QElapsedTimer stopwatch;
        stopwatch.start();
        try {
            QCoro::Task<DeviceSummary> fetch = repository->fetchSummary(*hubId);
            DeviceSummary summary = co_await std::move(fetch);
            const qint64 elapsedMs = stopwatch.elapsed();
            if (!running())
                co_return;
            ref.set(dashboardApiLatencyMsProvider, static_cast<int>(elapsedMs));
            if (!out.send(std::move(summary)))
                co_return;
        } catch (...) {
            if (running())
                ref.set(dashboardApiLatencyMsProvider, std::nullopt);
            throw; // the cell's error; no retry
        }
        if (!running())
            co_return;
        QCoro::Task<bool> waiting = ref.pause(pause);
        const bool stillCurrent = co_await std::move(waiting);
        if (!stillCurrent)
            co_return;
    }
}

} // namespace

const PollingProvider<std::optional<DeviceSummary>> dashboardSummaryStreamProvider =
    pollingProvider<std::optional<DeviceSummary>>(summaryLoop, AutoDispose);

const Provider<SummaryFeedValue> dashboardSummaryProvider = computedProvider(
    [](Ref &ref) { return ref.watch(dashboardSummaryStreamProvider); }, AutoDispose);

const SettableProvider<std::optional<int>> dashboardApiLatencyMsProvider =
    settableProvider<std::optional<int>>(std::nullopt, KeepAlive);

std::optional<DeviceSummary> summaryOrNull(const SummaryFeedValue &value)
{
    if (const std::optional<DeviceSummary> *summary = value.valuePtr())
        return *summary;
    return std::nullopt;
}
