#pragma once

#include <QLoggingCategory>

// One category per layer, so QT_LOGGING_RULES can pick them out
// (e.g. "kelvora.network.debug=true").
Q_DECLARE_LOGGING_CATEGORY(lcNetwork)
Q_DECLARE_LOGGING_CATEGORY(lcSession)
Q_DECLARE_LOGGING_CATEGORY(lcFeeds)
Q_DECLARE_LOGGING_CATEGORY(lcStorage)
Q_DECLARE_LOGGING_CATEGORY(lcUi)
