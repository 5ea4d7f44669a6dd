#pragma once

#include <chrono>
#include <optional>

#include <QString>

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

// The hub a feed may poll: the trimmed hub id when the trimmed app key, the
// trimmed session token and the trimmed hub id are all non-empty; none
// otherwise (not a failure: the feed then yields none).
std::optional<QString> pollableHubId(const QString &appKey, const std::optional<QString> &token,
                                     const QString &selectedHubId);

// pollableHubId over the feed's three inputs, watched so that a change of
// the environment, of the session value or of the selected hub restarts the
// feed that calls it.
std::optional<QString> watchPollableHubId(Ref &ref);
