#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

class QSqlQuery;

// One sample of a series: when (ms since the epoch) and the value.
struct HistoryPoint
{
    qint64 ms = 0;
    double value = 0;

    friend bool operator==(const HistoryPoint &, const HistoryPoint &) = default;
};

// Samples per series key ("export_w", "pv_w", ...), each list by time.
using HistorySeries = QMap<QString, QList<HistoryPoint>>;

// Whose history: rows carry both, so accounts and hubs never mix.
struct HistoryKey
{
    QString account;
    QString hub;

    friend bool operator==(const HistoryKey &, const HistoryKey &) = default;
};

// What one period holds, per series: energy (Wh; for the battery level the
// %·h, of no use) and how many seconds of it were recorded.
struct HistoryTotals
{
    QHash<QString, double> wattHours;
    QHash<QString, qint64> recordedSecs;

    friend bool operator==(const HistoryTotals &, const HistoryTotals &) = default;
};

// Points of one stretch of time: raw samples where they are still kept, one
// point per 5-minute bucket (its mean power, or the battery's last level)
// where they were folded.
struct HistoryRange
{
    HistorySeries series;
    bool aggregated = false; // some of the range comes from buckets

    friend bool operator==(const HistoryRange &, const HistoryRange &) = default;
};

// The energy history file: samples per account, hub and series, and their
// 5-minute buckets, in one SQLite file. Raw samples are kept for 35 days;
// buckets (energy and recorded time per series, kept up to date with every
// write) for three years, so folding the old samples loses no energy. Each
// UTC day's buckets are summed once more, so a year's totals read days, not
// a hundred thousand buckets per series.
//
// Blocking: one instance per thread, used by HistoryStore on its own
// thread. Every call reports failure by its return value; nothing throws.
class HistoryDb
{
public:
    enum class Opened {
        Ready,
        StartedAfresh, // the file was damaged or foreign: set aside, a new one begun
        Newer,         // written by a later version: left alone, history off
        Unwritable,    // cannot be created or written: history off
    };
    struct OpenOutcome
    {
        Opened state = Opened::Unwritable;
        QString keptAs; // StartedAfresh: the set-aside file's path
        QString error;  // Unwritable: why
    };

    static constexpr int kSchemaVersion = 2;
    static constexpr qint64 kBucketMs = 5 * 60 * 1000;
    static constexpr qint64 kDayMs = 24 * 3600 * 1000;
    static constexpr qint64 kRawKeepMs = 35LL * 24 * 3600 * 1000;
    static constexpr qint64 kBucketKeepMs = 3LL * 366 * 24 * 3600 * 1000;
    // Two samples further apart than this are a gap (the console was closed
    // or the hub silent): no energy and no recorded time between them.
    static constexpr qint64 kJoinMs = 15 * 60 * 1000;

    // Raw samples are kept from here on (a bucket's start).
    static qint64 rawKeepEdge(qint64 nowMs);

    explicit HistoryDb(QString path);
    ~HistoryDb();
    HistoryDb(const HistoryDb &) = delete;
    HistoryDb &operator=(const HistoryDb &) = delete;

    // Opens the file, setting a bad one aside (renamed beside it with the
    // time) and starting afresh, then drops what outlived its keep.
    OpenOutcome open(qint64 nowMs);
    bool isOpen() const { return m_open; }
    QString lastError() const { return m_lastError; }

    // Stores every sample once (a sample already kept is skipped), in one
    // transaction, and brings the buckets they touch up to date. Samples
    // older than the raw keep are not stored. False when the write failed
    // (nothing of it is kept then).
    bool record(const HistoryKey &key, const HistorySeries &samples, qint64 nowMs);
    // Raw samples older than their keep are deleted (their buckets stay);
    // buckets older than theirs too.
    bool prune(qint64 nowMs);
    // Points of [fromMs, toMs), of the series named in `only` (every one when empty).
    std::optional<HistoryRange> range(const HistoryKey &key, qint64 fromMs, qint64 toMs, qint64 nowMs,
                                      const QStringList &only = {});
    // Totals of each period between consecutive bounds.
    std::optional<QList<HistoryTotals>> totals(const HistoryKey &key, const QList<qint64> &bounds);
    // The first and last recorded sample time of the hub, none when empty.
    std::optional<std::pair<qint64, qint64>> span(const HistoryKey &key);
    // Everything of one account.
    bool erase(const QString &account);

private:
    QSqlQuery query() const;
    bool exec(const QString &sql);
    bool rollback();
    bool create(bool fillDays);
    bool setAside(qint64 nowMs, QString *keptAs);
    void close();
    std::optional<qint64> streamId(const HistoryKey &key, const QString &series, bool create);
    QHash<QString, qint64> streams(const HistoryKey &key);
    bool rebuildBuckets(qint64 stream, qint64 fromMs, qint64 toMs);
    bool rebuildDays(qint64 stream, qint64 fromMs, qint64 toMs);
    bool sumAllDays();
    std::optional<QList<qint64>> allStreams();

    QString m_path;
    QString m_connection;
    bool m_open = false;
    QString m_lastError;
    qint64 m_prunedAtMs = 0;
};
