#include "core/logging/log_categories.h"

// Info and up by default: the log book keeps what support needs without
// a flood of per-request lines.
Q_LOGGING_CATEGORY(lcNetwork, "kelvora.network", QtInfoMsg)
Q_LOGGING_CATEGORY(lcSession, "kelvora.session", QtInfoMsg)
Q_LOGGING_CATEGORY(lcFeeds, "kelvora.feeds", QtInfoMsg)
Q_LOGGING_CATEGORY(lcStorage, "kelvora.storage", QtInfoMsg)
Q_LOGGING_CATEGORY(lcUi, "kelvora.ui", QtInfoMsg)
