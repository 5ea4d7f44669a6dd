#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

#include "core/state/cells.h"

// How the summary feed's fetches have gone lately, for the connection bar:
// when the service last answered and, while fetches fail, when the feed
// tries again. A refused session or key is not a lost connection and
// leaves `retryAt` none.
struct FeedHealth
{
    QString hub;                       // the hub these are of; empty: none polled
    std::optional<QDateTime> lastAnswer;
    std::optional<QDateTime> retryAt;  // set while the feed waits after failed fetches
    QString failure;                   // the last failure's text form, for the log

    bool failing() const { return retryAt.has_value(); }

    friend bool operator==(const FeedHealth &, const FeedHealth &) = default;
};

// Written by the summary feed; kept while nothing watches it.
extern const SettableProvider<FeedHealth> summaryHealthProvider;

// True while the system says there is no network (FeedWaker writes it where
// the system can tell); false when it is up or cannot say.
extern const SettableProvider<bool> networkDownProvider;
