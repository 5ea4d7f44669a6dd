#pragma once

#include <QDateTime>
#include <QList>
#include <QMutex>
#include <QString>

#include <deque>
#include <optional>

// One API request as support may see it: never a header, query or body,
// so no token, key, password or e-mail.
struct RequestRecord
{
    QDateTime at;                // when it was sent, UTC
    QString method;              // "GET" or "POST"
    QString path;                // the request path, hub id included, no query
    std::optional<int> status;   // the HTTP status when an answer came
    QString failure;             // otherwise what went wrong: "time-out", "connection", …
    qint64 durationMs = 0;
    qint64 bytes = 0;            // body bytes received

    friend bool operator==(const RequestRecord &, const RequestRecord &) = default;
};

struct LatencySpread
{
    qint64 p50Ms = 0;
    qint64 p95Ms = 0;
    int samples = 0;

    friend bool operator==(const LatencySpread &, const LatencySpread &) = default;
};

// The latest API requests, oldest first, shared by every client of a run.
class RequestLog
{
public:
    static constexpr int kMaxRecords = 200;
    static constexpr int kSpreadWindow = 50;

    explicit RequestLog(int maxRecords = kMaxRecords);

    void add(RequestRecord record);
    QList<RequestRecord> records() const;

    // Nearest-rank percentiles of the last `window` requests that got an
    // answer (a time-out's duration is the limit, not a latency); none
    // before the first.
    std::optional<LatencySpread> spread(int window = kSpreadWindow) const;

    // One line per request for the diagnostics bundle.
    static QString describe(const RequestRecord &record);

private:
    int m_maxRecords;
    mutable QMutex m_mutex;
    std::deque<RequestRecord> m_records;
};
