#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "app/providers/feed_health.h"
#include "app/providers/repository_providers.h"
#include "core/logging/log_categories.h"
#include "core/network/access_refused.h"
#include "core/state/cells.h"

// The waits of the two summary feeds between an answer and the next fetch.
// The program always uses these defaults; tests override the cell to run
// the loops quickly.
struct FeedPauses
{
    std::chrono::milliseconds summaryPause{std::chrono::seconds(10)};
    std::chrono::milliseconds rwaPause{std::chrono::seconds(15)};

    friend bool operator==(const FeedPauses &, const FeedPauses &) = default;
};

// Read once at the start of each run.
extern const SettableProvider<FeedPauses> feedPausesProvider;

// The waits before fetching again after failed fetches in a row: the first
// entry after one failure, the next after two, the last one from then on.
// Back to the feed's pause after a success. Tests override the cell.
struct FeedRetry
{
    QList<std::chrono::milliseconds> delays{std::chrono::seconds(5), std::chrono::seconds(10),
                                            std::chrono::seconds(20), std::chrono::seconds(40),
                                            std::chrono::seconds(60)};

    // The wait after `failures` (1 or more) failed fetches in a row.
    std::chrono::milliseconds after(int failures) const;

    friend bool operator==(const FeedRetry &, const FeedRetry &) = default;
};

// Read once at the start of each run.
extern const SettableProvider<FeedRetry> feedRetryProvider;

// The hub a feed may poll: the trimmed hub id when the trimmed app key, the
// trimmed session token and the trimmed hub id are all non-empty; none
// otherwise (not a failure: the feed then yields none).
std::optional<QString> pollableHubId(const QString &appKey, const std::optional<QString> &token,
                                     const QString &selectedHubId);

// pollableHubId over the feed's three inputs, watched so that a change of
// the environment, of the session value or of the selected hub restarts the
// feed that calls it.
std::optional<QString> watchPollableHubId(Ref &ref);

// After a feed's 401: has the session checked once (AuthController), which
// takes the user to sign-in when the session has ended. Not waited for.
void checkSessionAfterRefusal(Ref &ref);

// What sets one hub feed apart from another: what it fetches, how long it
// pauses, and whether it measures its fetches.
template<class T>
struct HubFeed
{
    QCoro::Task<T> (DeviceRepository::*fetch)(QString hubId) const;
    std::chrono::milliseconds FeedPauses::*pause;
    // Told each fetch's wall time before its value is sent, and none when the
    // feed cannot poll or a fetch fails. Empty: the feed measures nothing.
    std::function<void(Ref &, std::optional<int> elapsedMs)> latency;
    // Set to the hub of each value right after it is sent (none with the none
    // sent when the feed cannot poll): after a change of hub the feed still
    // holds the other hub's value until the new one comes, and a screen must
    // not show it under the new hub's name.
    const SettableProvider<std::optional<QString>> *valueHub = nullptr;
    // Kept up to date with the run's answers and failures; none: not told.
    const SettableProvider<FeedHealth> *health = nullptr;
    // Told each value with its hub just before it is sent. Empty: nothing.
    std::function<void(Ref &, const QString &hub, const T &value)> received;
    // How the log names the feed.
    const char *name = "hub feed";
};

// What a screen shows of a hub feed's value while the feed restarts or
// after it failed. Whatever the choice, a value kept from another hub is
// never shown: after a change of hub the screen gets none until the new
// hub's value comes.
enum class FeedKeep {
    // The last value while the feed reloads, refreshes or after a failure.
    KeepLast,
    // None while the page shows loading (a first load or a change of input);
    // the last value during a refresh or after a failure.
    NoneWhileLoading,
    // Only while the page shows data: none while loading or failed, the
    // last value during a refresh.
    ShownData,
    // Only a value the feed holds as its current data.
    CurrentData,
};

// The value a screen shows: `feed`'s value when `keep` allows it and it was
// fetched for the selected hub (`valueHub` is the hub the feed holds it for).
template<class T>
std::optional<T> shownHubValue(const AsyncValue<std::optional<T>> &feed, const std::optional<QString> &valueHub,
                               const std::optional<QString> &selectedHub, FeedKeep keep)
{
    using Status = typename AsyncValue<std::optional<T>>::Status;
    if (keep == FeedKeep::CurrentData && !feed.hasData())
        return std::nullopt;
    if (keep == FeedKeep::ShownData && feed.shown() != Status::Data)
        return std::nullopt;
    if (keep == FeedKeep::NoneWhileLoading && feed.shown() == Status::Loading)
        return std::nullopt;
    const std::optional<T> *value = feed.valuePtr();
    if (!value || !*value)
        return std::nullopt;
    const QString selected = selectedHub.value_or(QString()).trimmed();
    if (!valueHub || selected.isEmpty() || *valueHub != selected)
        return std::nullopt;
    return **value;
}

// One run of a hub feed, the loop of a polling cell: without a pollable hub
// it sends none and ends; otherwise fetch, send, pause, repeat, never two
// fetches at once. A failed fetch shows its error beside the last value and
// the feed tries again after the retry waits, by itself: a network blip must
// not leave a console that is open all day frozen. A refused session or key
// (401, 403) ends the run with its error instead: that is the user's or the
// server's move, and F5 or Retry restarts it; a 401 has the session checked.
// A run that is replaced or dropped stops: an answer still in flight then is
// neither measured nor sent.
template<class T>
QCoro::Task<void> pollHub(Ref ref, Emitter<std::optional<T>> out, HubFeed<T> feed)
{
    const auto measured = [&feed, &ref](std::optional<int> elapsedMs) {
        if (feed.latency)
            feed.latency(ref, elapsedMs);
    };
    const std::optional<QString> hubId = watchPollableHubId(ref);
    const auto sentFor = [&feed, &ref](const std::optional<QString> &hub) {
        if (feed.valueHub)
            ref.set(*feed.valueHub, hub);
    };
    const auto tellHealth = [&feed, &ref](const std::function<void(FeedHealth &)> &change) {
        if (!feed.health)
            return;
        const FeedHealth before = ref.read(*feed.health);
        FeedHealth next = before;
        change(next);
        if (next != before)
            ref.set(*feed.health, next);
    };
    if (!hubId) {
        measured(std::nullopt);
        out.send(std::nullopt);
        sentFor(std::nullopt);
        tellHealth([](FeedHealth &h) { h = {}; });
        co_return;
    }
    tellHealth([&hubId](FeedHealth &h) {
        if (h.hub != *hubId)
            h = {*hubId, std::nullopt, std::nullopt, {}};
    });

    const std::shared_ptr<DeviceRepository> repository = ref.read(deviceRepositoryProvider);
    const std::chrono::milliseconds pause = ref.read(feedPausesProvider).*feed.pause;
    const FeedRetry retry = ref.read(feedRetryProvider);
    int failuresInARow = 0;
    // Set when this run is replaced or dropped.
    const auto stopped = std::make_shared<bool>(false);
    ref.onDispose([stopped] { *stopped = true; });
    const auto running = [&stopped, &ref] { return !*stopped && ref.isCurrent(); };

    while (running()) {
        QElapsedTimer stopwatch;
        stopwatch.start();
        std::exception_ptr failure;
        try {
            QCoro::Task<T> fetch = ((*repository).*feed.fetch)(*hubId);
            T value = co_await std::move(fetch);
            const qint64 elapsedMs = stopwatch.elapsed();
            if (!running())
                co_return;
            measured(static_cast<int>(elapsedMs));
            if (feed.received)
                feed.received(ref, *hubId, value);
            const bool stillCurrent = out.send(std::move(value));
            sentFor(hubId);
            if (!stillCurrent)
                co_return;
            if (failuresInARow > 0)
                qCInfo(lcFeeds, "%s: answering again after %d failed fetches", feed.name, failuresInARow);
            failuresInARow = 0;
            tellHealth([](FeedHealth &h) {
                h.lastAnswer = QDateTime::currentDateTime();
                h.retryAt.reset();
                h.failure.clear();
            });
        } catch (...) {
            failure = std::current_exception();
        }
        if (!running())
            co_return;
        std::chrono::milliseconds wait = pause;
        if (failure) {
            measured(std::nullopt);
            if (accessRefused(failure)) {
                qCWarning(lcFeeds, "%s: access refused; stopped until a restart", feed.name);
                tellHealth([](FeedHealth &h) { h.retryAt.reset(); });
                if (sessionRefused(failure))
                    checkSessionAfterRefusal(ref);
                std::rethrow_exception(failure);
            }
            if (!out.fail(failure))
                co_return;
            wait = retry.after(++failuresInARow);
            qCInfo(lcFeeds).noquote() << QStringLiteral("%1: fetch failed (%2); trying again in %3 s")
                                             .arg(QLatin1String(feed.name), describeException(failure))
                                             .arg(wait.count() / 1000.0);
            tellHealth([&failure, wait](FeedHealth &h) {
                h.retryAt = QDateTime::currentDateTime().addMSecs(wait.count());
                h.failure = describeException(failure);
            });
        }
        QCoro::Task<bool> waiting = ref.pause(wait);
        const bool stillCurrent = co_await std::move(waiting);
        if (!stillCurrent)
            co_return;
    }
}
