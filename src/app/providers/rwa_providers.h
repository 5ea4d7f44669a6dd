#pragma once

#include <QDateTime>

#include <optional>

#include "core/state/cells.h"
#include "models/rwa_summary.h"

using RwaFeedValue = AsyncValue<std::optional<RwaSummary>>;

// The selected hub's oracle summary (pollHub): fetch, send, pause 15 s,
// repeat, while watched; the same inputs and restarts as the summary feed,
// each answer's time kept in rwaReadAtProvider, and a failed fetch ends the loop. Nothing invalidates it.
extern const PollingProvider<std::optional<RwaSummary>> rwaSummaryProvider;

// The hub whose oracle summary the feed holds (see HubFeed::valueHub).
extern const SettableProvider<std::optional<QString>> rwaSummaryHubProvider;

// When the oracle feed last answered (UTC): the page's data age. None before
// the first answer, while the feed cannot poll and after a failed fetch.
extern const SettableProvider<std::optional<QDateTime>> rwaReadAtProvider;
