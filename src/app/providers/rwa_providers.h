#pragma once

#include <optional>

#include "core/state/cells.h"
#include "models/rwa_summary.h"

using RwaFeedValue = AsyncValue<std::optional<RwaSummary>>;

// The selected hub's oracle summary (pollHub): fetch, send, pause 15 s,
// repeat, while watched; the same inputs and restarts as the summary feed,
// nothing measured, and a failed fetch ends the loop. Nothing invalidates it.
extern const PollingProvider<std::optional<RwaSummary>> rwaSummaryProvider;
