/*
 * Keeps a bounded queue of request records behind one mutex and derives latency percentiles from
 * it. Adding beyond the limit, which is at least one, drops the oldest; readers copy what they
 * need under the lock and work on the copy after it.
 */
#include "core/network/request_log.h"

#include <QMutexLocker>

#include <algorithm>
#include <cmath>
#include <vector>

RequestLog::RequestLog(int maxRecords) : m_maxRecords(std::max(1, maxRecords)) {}

void RequestLog::add(RequestRecord record)
{
    QMutexLocker lock(&m_mutex);
    m_records.push_back(std::move(record));
    while (static_cast<int>(m_records.size()) > m_maxRecords)
        m_records.pop_front();
}

QList<RequestRecord> RequestLog::records() const
{
    QMutexLocker lock(&m_mutex);
    return QList<RequestRecord>(m_records.begin(), m_records.end());
}

std::optional<LatencySpread> RequestLog::spread(int window) const
{
    std::vector<qint64> durations;
    {
        QMutexLocker lock(&m_mutex);
        // Walks back from the newest record; those without a status are skipped and do not use up
        // the window. A window of 0 or less gives no result.
        for (auto it = m_records.rbegin(); it != m_records.rend() && static_cast<int>(durations.size()) < window; ++it)
            if (it->status)
                durations.push_back(it->durationMs);
    }
    if (durations.empty())
        return std::nullopt;
    std::sort(durations.begin(), durations.end());
    const auto rank = [&](double p) {
        // With 10 samples, p50 gives ceil(5) - 1 = 4, the fifth smallest, and p95 gives ceil(9.5)
        // - 1 = 9, the largest.
        const auto index = static_cast<std::size_t>(std::ceil(p * static_cast<double>(durations.size()))) - 1;
        return durations[std::min(index, durations.size() - 1)];
    };
    return LatencySpread{rank(0.50), rank(0.95), static_cast<int>(durations.size())};
}

QString RequestLog::describe(const RequestRecord &record)
{
    const QString outcome = record.status ? QString::number(*record.status) : record.failure;
    return QStringLiteral("%1 %2 %3 %4 %5 ms %6 B")
        .arg(record.at.toUTC().toString(Qt::ISODateWithMs), record.method, record.path, outcome)
        .arg(record.durationMs)
        .arg(record.bytes);
}
