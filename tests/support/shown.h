#pragma once

#include "features/common/shown_summary.h"

// The summary feed as a page shows it, for view tests.
inline ShownSummary shown(LoadState::Value page, const QString &hubId, const DeviceSummary *summary,
                          const QString &errorText = {}, bool refused = false)
{
    ShownSummary s;
    s.page = page;
    s.hubId = hubId;
    if (summary)
        s.summary = *summary;
    s.errorText = errorText;
    s.refused = refused;
    return s;
}
