#include "app/providers/rwa_providers.h"

#include <memory>

#include "app/providers/feed_pauses.h"
#include "repositories/repository_providers.h"

namespace {

QCoro::Task<void> rwaLoop(Ref ref, Emitter<std::optional<RwaSummary>> out)
{
    const std::optional<QString> hubId = watchPollableHubId(ref);
    if (!hubId) {
        out.send(std::nullopt);
        co_return;
    }

    const std::shared_ptr<DeviceRepository> repository = ref.read(deviceRepositoryProvider);
    const std::chrono::milliseconds pause = ref.read(feedPausesProvider).rwaPause;
    const auto stopped = std::make_shared<bool>(false);
    ref.onDispose([stopped] { *stopped = true; });
    const auto running = [&] { return !*stopped && ref.isCurrent(); };

    while (running()) {
        QCoro::Task<RwaSummary> fetch = repository->fetchRwaSummary(*hubId);
        RwaSummary summary = co_await std::move(fetch); // a failure is the cell's error
        if (!running() || !out.send(std::move(summary)) || !running())
            co_return;
        QCoro::Task<bool> waiting = ref.pause(pause);
        const bool stillCurrent = co_await std::move(waiting);
        if (!stillCurrent)
            co_return;
    }
}

} // namespace

const PollingProvider<std::optional<RwaSummary>> rwaSummaryStreamProvider =
    pollingProvider<std::optional<RwaSummary>>(rwaLoop, AutoDispose);

const Provider<RwaFeedValue> rwaSummaryProvider = computedProvider(
    [](Ref &ref) { return ref.watch(rwaSummaryStreamProvider); }, AutoDispose);
