#pragma once

#include <QDateTime>

#include <functional>

// Where the backend reads the time; tests pass their own to move it on.
using BackendClock = std::function<QDateTime()>;

inline QDateTime systemUtcNow()
{
    return QDateTime::currentDateTimeUtc();
}
