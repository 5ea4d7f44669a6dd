#pragma once

#include "app/device_state.h"
#include "app/providers/dashboard_providers.h"
#include "app/providers/rwa_providers.h"

// For tests that replace a hub feed with a script: sends as the real feed
// does, the value and then the hub it belongs to (the selected one), so
// screens take it as that hub's. True while the run is still current.
template<class T>
bool sendAsHubFeed(Ref &ref, const Emitter<std::optional<T>> &out, std::optional<T> value,
                   const SettableProvider<std::optional<QString>> &valueHub)
{
    const std::optional<QString> hub = ref.read(selectedDeviceIdProvider);
    const bool current = out.send(std::move(value));
    ref.set(valueHub, hub);
    return current;
}

inline bool sendSummary(Ref &ref, const Emitter<std::optional<DeviceSummary>> &out,
                        std::optional<DeviceSummary> value)
{
    return sendAsHubFeed(ref, out, std::move(value), dashboardSummaryHubProvider);
}

inline bool sendOracle(Ref &ref, const Emitter<std::optional<RwaSummary>> &out, std::optional<RwaSummary> value)
{
    return sendAsHubFeed(ref, out, std::move(value), rwaSummaryHubProvider);
}
