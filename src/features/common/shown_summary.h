#pragma once

#include "features/common/load_state.h"
#include "models/device_summary.h"

#include <QString>

#include <optional>

// What a page that renders the summary feed's three states reads of it.
struct ShownSummary
{
    LoadState::Value page = LoadState::Loading;
    std::optional<DeviceSummary> summary;
    QString errorText; // the failure's text form
    // The failure is the server refusing the session or key (401, 403), not
    // the service out of reach.
    bool refused = false;
    QString hubId;     // the selected hub, trimmed; empty: none. Always the hub `summary` is of.
    const DeviceSummary *get() const { return summary ? &*summary : nullptr; }
    // No hub to show: none is selected (the account has none), once loaded.
    bool noHub() const { return page != LoadState::Loading && hubId.isEmpty(); }
};
