#pragma once

#include <optional>

#include "core/state/cells.h"
#include "models/device_summary.h"

// Flags derived from the summary (the current one, or the last one while
// the feed restarts or after it failed); recomputed on every change of
// dashboardSummaryProvider.

// "consent"."allowed" when it is a JSON boolean; none without a summary and
// when the entry is absent, null or of another kind (the text "true" too).
std::optional<bool> consentAllowedFrom(const std::optional<DeviceSummary> &summary);
// "ai"."ai_allowed" if it is a boolean, else "consent"."allowed" if it is a
// boolean, else false.
bool aiAllowedFrom(const std::optional<DeviceSummary> &summary);

extern const Provider<std::optional<bool>> consentAllowedProvider;
extern const Provider<bool> aiAllowedProvider;
// The negation of aiAllowedProvider.
extern const Provider<bool> aiLockedProvider;
