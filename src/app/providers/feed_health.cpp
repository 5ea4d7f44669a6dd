/*
 * Start values: no hub polled, no failure, network taken as up.
 */
#include "app/providers/feed_health.h"

const SettableProvider<FeedHealth> summaryHealthProvider = settableProvider<FeedHealth>(FeedHealth{}, KeepAlive);

const SettableProvider<bool> networkDownProvider = settableProvider<bool>(false, KeepAlive);
