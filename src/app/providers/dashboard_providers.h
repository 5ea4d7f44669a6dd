#pragma once

#include <optional>

#include "app/providers/hub_feed.h"
#include "core/state/cells.h"
#include "models/device_summary.h"

// The selected hub's live summary. Data none when the app key, the session
// token or the hub is missing (no request then).
using SummaryFeedValue = AsyncValue<std::optional<DeviceSummary>>;

// The summary feed (pollHub): fetch, publish the latency and the feed's
// health, send, pause 10 s, repeat. It runs only while watched, restarts
// with an immediate fetch when the environment, the session value or the
// selected hub changes or when it is invalidated (screens do so after a
// change they made), and after a failed fetch keeps the last summary and
// tries again after the retry waits (a refused session or key ends the run
// until the next restart). Screens watch it, and invalidate it to fetch at
// once.
extern const PollingProvider<std::optional<DeviceSummary>> dashboardSummaryProvider;

// The hub whose summary the feed holds (see HubFeed::valueHub).
extern const SettableProvider<std::optional<QString>> dashboardSummaryHubProvider;

// Milliseconds of the last successful summary fetch, written before the
// summary it belongs to is sent; none after a failure or when the feed
// cannot poll. Kept while nothing watches it.
extern const SettableProvider<std::optional<int>> dashboardApiLatencyMsProvider;

// The summary the feed holds now, or the last one during a restart or after
// a failure, whichever hub it came from: screens use watchHubSummary.
std::optional<DeviceSummary> summaryOrNull(const SummaryFeedValue &value);

// The selected hub's summary as `keep` shows it; watched, for a computed cell.
std::optional<DeviceSummary> watchHubSummary(Ref &ref, FeedKeep keep);

// Both hub feeds fetch now, each once (Retry, F5 on the connection bar, the
// network back, the tray's Refresh): a feed's run is replaced, never doubled.
void refetchHubFeeds(Scope &scope);
