#pragma once

#include <optional>

#include "core/state/cells.h"

// Flags of the summary (the current one, or the last one while the feed
// restarts or after it failed), recomputed on every change of
// dashboardSummaryProvider; read with summary::consentAllowed and
// summary::aiAllowed.

// Consent to AI control: true, false, or none (no summary, or no boolean).
extern const Provider<std::optional<bool>> consentAllowedProvider;
// AI control is not allowed (false without a summary counts as locked).
extern const Provider<bool> aiLockedProvider;
