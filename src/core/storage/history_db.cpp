/*
 * Keeps measured series per account and hub in an SQLite file, in three layers: raw samples,
 * buckets computed from the samples, and days summed from the buckets. Recording stores samples
 * and recomputes the buckets and days they touch in one transaction. Samples and buckets are
 * pruned by separate age limits, so a range is read from buckets up to the edge where whole raw
 * samples begin, and from samples after it. Totals add daily sums and the buckets at a period's
 * edges. open() has to succeed first; until then recording, queries and erasing return false or
 * nothing.
 */
#include "core/storage/history_db.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// "KVHS" in the file's header: tells our file from any other SQLite file.
constexpr qint64 kApplicationId = 0x4B564853;
// SQLite takes a negative cache_size as KiB and a positive one as pages, hence the minus sign
// where this is applied.
constexpr int kPageCacheKiB = 256;

// Rounds down for negative times too, where plain % would round towards zero. With a step of 1000,
// 2500 gives 2000, and -1 gives -1 - 999 = -1000. The step must be positive.
qint64 floorTo(qint64 ms, qint64 step)
{
    return ms - ((ms % step) + step) % step;
}

qint64 bucketOf(qint64 ms)
{
    return floorTo(ms, HistoryDb::kBucketMs);
}

qint64 dayOf(qint64 ms)
{
    return floorTo(ms, HistoryDb::kDayMs);
}

// For such a series range() shows a bucket's last value, because a mean derived from watt hours
// would say nothing about a level.
bool isPercent(const QString &series)
{
    return series == QLatin1String("battery_soc");
}

// One bucket while it is being computed; the sample's own time is not kept, as the bucket's start
// is the key of the map that holds it.
struct Bucket
{
    // Sum of the joined intervals that begin in this bucket. It stays 0 for a lone sample, and the
    // last interval may reach past the bucket's end.
    qint64 recordedMs = 0;
    double wattHours = 0;
    double min = 0;
    double max = 0;
    double last = 0;
    // False until the first sample, while min and max are still placeholders that must not take
    // part in a comparison.
    bool any = false;
};

} // namespace

// The false keeps Qt from opening the connection as a side effect; open() does that itself. Qt
// ties a connection to the thread that made it, so the object has to be used on that thread.
QSqlQuery HistoryDb::query() const
{
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    // Rows are read once, in order: no copy of the whole answer is kept.
    q.setForwardOnly(true);
    return q;
}

// The edge is rounded down to a bucket's start, so the bucket in which the age limit falls keeps
// all its samples. Otherwise recomputing that bucket would use a part of them and shrink its sums.
qint64 HistoryDb::rawKeepEdge(qint64 nowMs)
{
    return bucketOf(nowMs - kRawKeepMs);
}

// Qt's connection names are global to the process. The object's address in hexadecimal gives each
// living object a name of its own.
HistoryDb::HistoryDb(QString path)
    : m_path(std::move(path)),
      m_connection(QStringLiteral("kv-history-%1").arg(reinterpret_cast<quintptr>(this), 0, 16))
{
}

HistoryDb::~HistoryDb()
{
    close();
}

void HistoryDb::close()
{
    if (QSqlDatabase::contains(m_connection)) {
        {
            // This handle must be gone before removeDatabase(), or Qt still counts the connection
            // as in use; the inner block ends its life in time.
            QSqlDatabase db = QSqlDatabase::database(m_connection, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_connection);
    }
    m_open = false;
}

// m_lastError is written on failure and left alone on success, so its text means something only
// right after a false result.
bool HistoryDb::exec(const QString &sql)
{
    QSqlQuery q = query();
    if (q.exec(sql))
        return true;
    m_lastError = q.lastError().text();
    return false;
}

// Ends the open transaction unwritten, keeping the error that ended it.
bool HistoryDb::rollback()
{
    const QString error = m_lastError;
    exec(QStringLiteral("ROLLBACK"));
    m_lastError = error;
    // The result is false in any case, so a failing step can end its method with `return
    // rollback()`.
    return false;
}

// `fillDays`: the file is of the schema before daily sums; they are made
// from its buckets in the same transaction.
bool HistoryDb::create(bool fillDays)
{
    // In WAL mode NORMAL keeps the file whole on a crash or power loss; only
    // the last few summaries may be lost, which the next polls bring again.
    return exec(QStringLiteral("PRAGMA journal_mode=WAL")) && exec(QStringLiteral("PRAGMA synchronous=NORMAL"))
        && exec(QStringLiteral("BEGIN IMMEDIATE"))
        && exec(QStringLiteral("PRAGMA application_id=%1").arg(kApplicationId))
        && exec(QStringLiteral("PRAGMA user_version=%1").arg(kSchemaVersion))
        && exec(QStringLiteral("CREATE TABLE IF NOT EXISTS streams(id INTEGER PRIMARY KEY, account TEXT NOT NULL, "
                               "hub TEXT NOT NULL, series TEXT NOT NULL, UNIQUE(account, hub, series))"))
        && exec(QStringLiteral("CREATE TABLE IF NOT EXISTS samples(stream INTEGER NOT NULL, ts INTEGER NOT NULL, "
                               "value REAL NOT NULL, PRIMARY KEY(stream, ts)) WITHOUT ROWID"))
        && exec(QStringLiteral("CREATE TABLE IF NOT EXISTS buckets(stream INTEGER NOT NULL, start INTEGER NOT NULL, "
                               "recorded_ms INTEGER NOT NULL, wh REAL NOT NULL, min REAL NOT NULL, "
                               "max REAL NOT NULL, last REAL NOT NULL, PRIMARY KEY(stream, start)) WITHOUT ROWID"))
        && exec(QStringLiteral("CREATE TABLE IF NOT EXISTS days(stream INTEGER NOT NULL, start INTEGER NOT NULL, "
                               "recorded_ms INTEGER NOT NULL, wh REAL NOT NULL, "
                               "PRIMARY KEY(stream, start)) WITHOUT ROWID"))
        && (!fillDays || sumAllDays())
        && exec(QStringLiteral("COMMIT"));
}

// Runs inside the transaction of create(). The widest possible limits take in each stored bucket;
// a file without streams succeeds, and a failed listing or the first failed stream stops it.
bool HistoryDb::sumAllDays()
{
    const std::optional<QList<qint64>> ids = allStreams();
    return ids && std::all_of(ids->cbegin(), ids->cend(), [this](qint64 id) {
        return rebuildDays(id, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max());
    });
}

// Moves the file away under a name with a time stamp, so that open() can start a new one in its
// place. The connection is closed first, since some systems refuse to rename an open file.
// `keptAs` is written on success alone.
bool HistoryDb::setAside(qint64 nowMs, QString *keptAs)
{
    close();
    const QString stamp = QDateTime::fromMSecsSinceEpoch(nowMs).toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString target = m_path + QStringLiteral(".damaged-") + stamp;
    // QFile::rename() does not overwrite, so a file set aside in the same second has to go first.
    QFile::remove(target);
    if (!QFile::rename(m_path, target)) {
        m_lastError = QStringLiteral("the damaged file could not be moved aside");
        return false;
    }
    // The journal files belong to the old file; a new one must not replay them.
    for (const char *suffix : {"-wal", "-shm"}) {
        const QString journal = m_path + QLatin1String(suffix);
        if (QFile::exists(journal)) {
            QFile::remove(target + QLatin1String(suffix));
            QFile::rename(journal, target + QLatin1String(suffix));
        }
    }
    *keptAs = target;
    return true;
}

// Connects, inspects what is there, brings the file to the current schema and prunes it; m_open
// becomes true after all of that has worked. A file of a newer schema is closed again without
// changing its tables. Calling it again is fine, as it begins by closing.
HistoryDb::OpenOutcome HistoryDb::open(qint64 nowMs)
{
    close();
    OpenOutcome outcome;
    // Reports what m_lastError holds, so each step that ends here must have set it; close() leaves
    // that text alone.
    const auto unwritable = [this, &outcome] {
        close();
        outcome.state = Opened::Unwritable;
        outcome.error = m_lastError;
        return outcome;
    };
    if (!QDir().mkpath(QFileInfo(m_path).absolutePath())) {
        m_lastError = QStringLiteral("the folder cannot be created");
        return unwritable();
    }
    const auto connect = [this] {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        db.setDatabaseName(m_path);
        // Another process holding the lock makes a statement wait up to 2000 ms before it fails as
        // busy.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000"));
        // Success does not yet mean that the file is a database: SQLite reads the contents later,
        // and inspect() has to find that out.
        if (db.open()) {
            // The whole-file check at opening reads every page, and SQLite's
            // own cache (2 MiB by default) would keep them for the whole
            // run; the system caches the file anyway.
            QSqlQuery(db).exec(QStringLiteral("PRAGMA cache_size=-%1").arg(kPageCacheKiB));
            return true;
        }
        m_lastError = db.lastError().text();
        return false;
    };
    if (!connect())
        return unwritable();

    enum class Found { Empty, Ours, Older, Bad, Newer };
    // The cheap header values come first and the check that reads the whole file last, so a
    // foreign or newer file is turned away early.
    const auto inspect = [this]() {
        QSqlQuery q = query();
        if (!q.exec(QStringLiteral("PRAGMA application_id")) || !q.next())
            return Found::Bad; // not a database at all
        const qint64 appId = q.value(0).toLongLong();
        if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next())
            return Found::Bad;
        const int version = q.value(0).toInt();
        if (!q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'")))
            return Found::Bad;
        QStringList tables;
        while (q.next())
            tables.append(q.value(0).toString());
        // A file SQLite has just created reports 0 for both numbers and has no tables. A foreign
        // database with tables and no application id fails this test and is caught by the next
        // one.
        if (appId == 0 && version == 0 && tables.isEmpty())
            return Found::Empty;
        if (appId != kApplicationId)
            return Found::Bad; // another program's file
        // Tested before the tables, because a newer schema may have other ones and must not be
        // taken for damage.
        if (version > kSchemaVersion)
            return Found::Newer;
        if (version < 1)
            return Found::Bad;
        for (const char *table : {"streams", "samples", "buckets"}) {
            if (!tables.contains(QLatin1String(table)))
                return Found::Bad;
        }
        // An older file may lack this table; create() makes and fills it.
        if (version == kSchemaVersion && !tables.contains(QLatin1String("days")))
            return Found::Bad;
        if (!q.exec(QStringLiteral("PRAGMA quick_check")) || !q.next()
            || q.value(0).toString() != QLatin1String("ok"))
            return Found::Bad;
        return version < kSchemaVersion ? Found::Older : Found::Ours;
    };

    outcome.state = Opened::Ready;
    const Found found = inspect();
    switch (found) {
    case Found::Newer:
        close();
        outcome.state = Opened::Newer;
        return outcome;
    case Found::Bad:
        // setAside() has removed the connection, so connect() must run again, now creating an
        // empty file at the old path.
        if (!setAside(nowMs, &outcome.keptAs) || !connect())
            return unwritable();
        outcome.state = Opened::StartedAfresh;
        break;
    case Found::Empty:
    case Found::Ours:
    case Found::Older:
        break;
    }
    // For a current file the CREATE TABLE IF NOT EXISTS statements change nothing. An older file
    // gets its days before prune() trims them. If create() fails midway its transaction is still
    // open, and closing the connection in unwritable() makes SQLite discard it.
    if (!create(found == Found::Older) || !prune(nowMs))
        return unwritable();
    m_open = true;
    return outcome;
}

// Looks the stream up and, when `create` is set, adds it if absent. record() calls it after BEGIN
// IMMEDIATE, so no other connection can add the same stream between the lookup and the insert.
std::optional<qint64> HistoryDb::streamId(const HistoryKey &key, const QString &series, bool create)
{
    QSqlQuery q = query();
    q.prepare(QStringLiteral("SELECT id FROM streams WHERE account=? AND hub=? AND series=?"));
    q.addBindValue(key.account);
    q.addBindValue(key.hub);
    q.addBindValue(series);
    if (q.exec() && q.next())
        return q.value(0).toLongLong();
    if (!create)
        return std::nullopt;
    q.prepare(QStringLiteral("INSERT INTO streams(account, hub, series) VALUES(?, ?, ?)"));
    q.addBindValue(key.account);
    q.addBindValue(key.hub);
    q.addBindValue(series);
    if (!q.exec()) {
        m_lastError = q.lastError().text();
        return std::nullopt;
    }
    return q.lastInsertId().toLongLong();
}

// Maps each series name to its stream id. An unknown account and hub give an empty map, so range()
// and totals() then answer with empty results and do not fail.
QHash<QString, qint64> HistoryDb::streams(const HistoryKey &key)
{
    QHash<QString, qint64> out;
    QSqlQuery q = query();
    q.prepare(QStringLiteral("SELECT series, id FROM streams WHERE account=? AND hub=?"));
    q.addBindValue(key.account);
    q.addBindValue(key.hub);
    if (q.exec()) {
        while (q.next())
            out.insert(q.value(0).toString(), q.value(1).toLongLong());
    }
    return out;
}

// The whole batch is one transaction: a failure in any series undoes the others too. False can
// also come from the hourly pruning, and by then the samples are committed.
bool HistoryDb::record(const HistoryKey &key, const HistorySeries &samples, qint64 nowMs)
{
    if (!m_open)
        return false;
    const qint64 oldest = rawKeepEdge(nowMs);
    if (!exec(QStringLiteral("BEGIN IMMEDIATE")))
        return false;
    QSqlQuery insert = query();
    // A sample already stored for the same stream and time is kept and the new one ignored, so
    // overlapping batches can be recorded again without harm.
    insert.prepare(QStringLiteral("INSERT OR IGNORE INTO samples(stream, ts, value) VALUES(?, ?, ?)"));
    for (auto it = samples.cbegin(); it != samples.cend(); ++it) {
        if (it.value().isEmpty())
            continue;
        const std::optional<qint64> stream = streamId(key, it.key(), true);
        if (!stream)
            return rollback();
        // The span of the points that were really added, whatever their order. With 300 already
        // stored, the points 100, 300, 200 give first = 100 and last = 200.
        std::optional<qint64> first;
        std::optional<qint64> last;
        for (const HistoryPoint &point : it.value()) {
            // A point before the edge belongs to a bucket whose samples may be pruned; recomputing
            // it would replace a full sum with a partial one. A NaN or an infinity would spoil the
            // sums.
            if (point.ms < oldest || !std::isfinite(point.value))
                continue;
            insert.addBindValue(*stream);
            insert.addBindValue(point.ms);
            insert.addBindValue(point.value);
            if (!insert.exec()) {
                m_lastError = insert.lastError().text();
                return rollback();
            }
            if (insert.numRowsAffected() > 0) {
                first = std::min(first.value_or(point.ms), point.ms);
                last = std::max(last.value_or(point.ms), point.ms);
            }
        }
        // When nothing new was stored there is nothing to recompute, and `first` is empty.
        if (first && !rebuildBuckets(*stream, *first, *last))
            return rollback();
    }
    // A COMMIT that fails because the file is busy leaves the transaction open, so it still has to
    // be rolled back.
    if (!exec(QStringLiteral("COMMIT")))
        return rollback();
    // Old samples are folded away once an hour.
    return nowMs - m_prunedAtMs < 3600 * 1000 || prune(nowMs);
}

// Each interval between two joined samples counts in the bucket of its
// first sample: the buckets from the one before `fromMs`'s sample to the one
// of `toMs` are computed again from the samples.
bool HistoryDb::rebuildBuckets(qint64 stream, qint64 fromMs, qint64 toMs)
{
    QSqlQuery q = query();
    // MIN and MAX over no rows still return one row, holding NULL, so the null test is what
    // detects that no such sample exists.
    const auto scalar = [&q, stream](const QString &sql, qint64 at) -> std::optional<qint64> {
        q.prepare(sql);
        q.addBindValue(stream);
        q.addBindValue(at);
        if (q.exec() && q.next() && !q.value(0).isNull())
            return q.value(0).toLongLong();
        return std::nullopt;
    };
    // The sample before `fromMs` gets a new successor, so its bucket changes as well. If buckets
    // were 60000 ms wide, a new sample at 70000 after one at 50000 would give start = 0 and end =
    // 120000: the interval between them belongs to the bucket at 0.
    const qint64 start = bucketOf(
        scalar(QStringLiteral("SELECT MAX(ts) FROM samples WHERE stream=? AND ts<?"), fromMs).value_or(fromMs));
    const qint64 end = bucketOf(toMs) + kBucketMs;
    // The first sample past the end may close the last interval that begins inside, so it is
    // loaded along with the others.
    const std::optional<qint64> after
        = scalar(QStringLiteral("SELECT MIN(ts) FROM samples WHERE stream=? AND ts>=?"), end);

    QList<HistoryPoint> points;
    q.prepare(QStringLiteral("SELECT ts, value FROM samples WHERE stream=? AND ts>=? AND ts<=? ORDER BY ts"));
    q.addBindValue(stream);
    q.addBindValue(start);
    q.addBindValue(after.value_or(end - 1));
    if (!q.exec()) {
        m_lastError = q.lastError().text();
        return false;
    }
    while (q.next())
        points.append({q.value(0).toLongLong(), q.value(1).toDouble()});

    QMap<qint64, Bucket> buckets;
    for (qsizetype i = 0; i < points.size(); ++i) {
        const HistoryPoint &p = points.at(i);
        // The sample past the end serves as `next` of the one before it; its own bucket is not
        // being recomputed.
        if (p.ms >= end)
            break;
        Bucket &b = buckets[bucketOf(p.ms)];
        b.min = b.any ? std::min(b.min, p.value) : p.value;
        b.max = b.any ? std::max(b.max, p.value) : p.value;
        b.last = p.value;
        b.any = true;
        if (i + 1 < points.size()) {
            const HistoryPoint &next = points.at(i + 1);
            const qint64 gap = next.ms - p.ms;
            // A longer gap counts as not recorded: it adds neither time nor energy, so nothing is
            // made up for an outage.
            if (gap > 0 && gap <= kJoinMs) {
                b.recordedMs += gap;
                // The mean of the two powers times the time, with 3.6e6 ms to the hour: 100 W and
                // 200 W at 60000 ms apart give 150 * 60000 / 3.6e6 = 2.5 Wh. Negative values count
                // as 0, so they do not reduce the energy.
                b.wattHours += (std::max(0.0, p.value) + std::max(0.0, next.value)) / 2 * double(gap) / 3.6e6;
            }
        }
    }

    // The old rows go first, since the primary key (stream, start) would refuse the new ones.
    q.prepare(QStringLiteral("DELETE FROM buckets WHERE stream=? AND start>=? AND start<?"));
    q.addBindValue(stream);
    q.addBindValue(start);
    q.addBindValue(end);
    if (!q.exec()) {
        m_lastError = q.lastError().text();
        return false;
    }
    q.prepare(QStringLiteral("INSERT INTO buckets(stream, start, recorded_ms, wh, min, max, last) "
                             "VALUES(?, ?, ?, ?, ?, ?, ?)"));
    // Values are bound by position and must follow the order of the column list above.
    for (auto it = buckets.cbegin(); it != buckets.cend(); ++it) {
        for (const QVariant &v : {QVariant(stream), QVariant(it.key()), QVariant(it->recordedMs),
                                  QVariant(it->wattHours), QVariant(it->min), QVariant(it->max), QVariant(it->last)})
            q.addBindValue(v);
        if (!q.exec()) {
            m_lastError = q.lastError().text();
            return false;
        }
    }
    // The upper limit comes from end - 1, the last millisecond covered. If `end` is itself the
    // start of a day, the range stops there and does not take in the following day.
    return rebuildDays(stream, dayOf(start), dayOf(end - 1) + kDayMs);
}

// The days of [fromMs, toMs) (day starts) are summed again from their buckets.
bool HistoryDb::rebuildDays(qint64 stream, qint64 fromMs, qint64 toMs)
{
    // Must run after the buckets have their final state and inside the caller's transaction, or
    // the sums would not match them. A day without buckets left forms no group and so ends up
    // without a row.
    QSqlQuery q = query();
    q.prepare(QStringLiteral("DELETE FROM days WHERE stream=? AND start>=? AND start<?"));
    for (const qint64 value : {stream, fromMs, toMs})
        q.addBindValue(value);
    if (!q.exec()) {
        m_lastError = q.lastError().text();
        return false;
    }
    // The same rounding as floorTo(), written in SQL, where % also keeps the sign of its left
    // side. The two must stay alike, because dayOf() is used to find these rows.
    const QString day = QStringLiteral("start - ((start % %1) + %1) % %1").arg(kDayMs);
    q.prepare(QStringLiteral("INSERT INTO days(stream, start, recorded_ms, wh) SELECT stream, %1, SUM(recorded_ms), "
                             "SUM(wh) FROM buckets WHERE stream=? AND start>=? AND start<? GROUP BY %1")
                  .arg(day));
    for (const qint64 value : {stream, fromMs, toMs})
        q.addBindValue(value);
    if (!q.exec()) {
        m_lastError = q.lastError().text();
        return false;
    }
    return true;
}

// An empty list means no streams, nullopt a failed query. The ids are read out completely, so no
// SELECT is still open when the callers begin to write.
std::optional<QList<qint64>> HistoryDb::allStreams()
{
    QList<qint64> ids;
    QSqlQuery q = query();
    if (!q.exec(QStringLiteral("SELECT id FROM streams"))) {
        m_lastError = q.lastError().text();
        return std::nullopt;
    }
    while (q.next())
        ids.append(q.value(0).toLongLong());
    return ids;
}

// Drops what is past its age limit and leaves the rows of `streams` in place, even for a stream
// with no data left. It opens its own transaction and SQLite does not nest them, so the caller
// must have none open.
bool HistoryDb::prune(qint64 nowMs)
{
    const std::optional<QList<qint64>> ids = allStreams();
    if (!ids)
        return false;
    const qint64 rawEdge = rawKeepEdge(nowMs);
    const qint64 bucketEdge = nowMs - kBucketKeepMs;
    QSqlQuery q = query();
    // Stream by stream, each one step down its index; the whole table
    // would be read otherwise (a million samples at every start).
    const auto remove = [this, &q](const QString &sql, qint64 stream, qint64 edge) {
        q.prepare(sql);
        q.addBindValue(stream);
        q.addBindValue(edge);
        if (q.exec())
            return true;
        m_lastError = q.lastError().text();
        return false;
    };
    // One transaction: the days always sum the buckets that are left, the
    // day cut by the edge included.
    if (!exec(QStringLiteral("BEGIN IMMEDIATE")))
        return false;
    // Deleting samples does not recompute their buckets, which is how these outlive them. With a
    // bucket edge at 10:00, earlier days are deleted and the day of the edge is summed again from
    // the buckets from 10:00 on; that must follow the deletion of the buckets.
    for (const qint64 id : *ids) {
        if (!remove(QStringLiteral("DELETE FROM samples WHERE stream=? AND ts<?"), id, rawEdge)
            || !remove(QStringLiteral("DELETE FROM buckets WHERE stream=? AND start<?"), id, bucketEdge)
            || !remove(QStringLiteral("DELETE FROM days WHERE stream=? AND start<?"), id, dayOf(bucketEdge))
            || !rebuildDays(id, dayOf(bucketEdge), dayOf(bucketEdge) + kDayMs))
            return rollback();
    }
    if (!exec(QStringLiteral("COMMIT")))
        return rollback();
    // Set after the commit, so a failed pruning is tried again at the next record().
    m_prunedAtMs = nowMs;
    return true;
}

// Returns nullopt when the file is not open or a query fails, and an empty range when the times
// are reversed or equal. An empty `only` selects all series.
std::optional<HistoryRange> HistoryDb::range(const HistoryKey &key, qint64 fromMs, qint64 toMs, qint64 nowMs,
                                             const QStringList &only)
{
    if (!m_open)
        return std::nullopt;
    HistoryRange out;
    if (toMs <= fromMs)
        return out;
    QSqlQuery q = query();
    // Raw samples are whole from the keep's edge on; buckets before it.
    const qint64 rawFrom = std::clamp(rawKeepEdge(nowMs), fromMs, toMs);
    const QHash<QString, qint64> ids = streams(key);
    for (auto it = ids.cbegin(); it != ids.cend(); ++it) {
        if (!only.isEmpty() && !only.contains(it.key()))
            continue;
        QList<HistoryPoint> points;
        if (fromMs < rawFrom) {
            q.prepare(QStringLiteral("SELECT start, recorded_ms, wh, last FROM buckets "
                                     "WHERE stream=? AND start>=? AND start<? ORDER BY start"));
            q.addBindValue(it.value());
            q.addBindValue(fromMs);
            q.addBindValue(rawFrom);
            if (!q.exec())
                return std::nullopt;
            while (q.next()) {
                const qint64 recorded = q.value(1).toLongLong();
                // A bucket stands for a stretch of time, so its point is placed in the middle.
                const qint64 middle = q.value(0).toLongLong() + kBucketMs / 2;
                // Other series turn energy back into mean power over the recorded time: 2.5 Wh in
                // 60000 ms gives 2.5 * 3.6e6 / 60000 = 150 W. A bucket with no recorded time would
                // divide by zero and gives no point.
                if (isPercent(it.key()))
                    points.append({middle, q.value(3).toDouble()});
                else if (recorded > 0)
                    points.append({middle, q.value(2).toDouble() * 3.6e6 / double(recorded)});
                out.aggregated = true;
            }
        }
        q.prepare(QStringLiteral("SELECT ts, value FROM samples WHERE stream=? AND ts>=? AND ts<? ORDER BY ts"));
        q.addBindValue(it.value());
        q.addBindValue(rawFrom);
        q.addBindValue(toMs);
        if (!q.exec())
            return std::nullopt;
        while (q.next())
            points.append({q.value(0).toLongLong(), q.value(1).toDouble()});
        if (!points.isEmpty())
            out.series.insert(it.key(), points);
    }
    return out;
}

// Neighbouring bounds form the periods, so n bounds give n - 1 results in the same order, and
// fewer than two give an empty list.
std::optional<QList<HistoryTotals>> HistoryDb::totals(const HistoryKey &key, const QList<qint64> &bounds)
{
    if (!m_open)
        return std::nullopt;
    QHash<qint64, QString> seriesOf;
    const QHash<QString, qint64> ids = streams(key);
    for (auto it = ids.cbegin(); it != ids.cend(); ++it)
        seriesOf.insert(it.value(), it.key());
    // Whole UTC days inside a period come from their daily sums, the edges
    // (a local midnight is rarely a UTC one) from the buckets.
    const QString mine = QStringLiteral("stream IN (SELECT id FROM streams WHERE account=? AND hub=?)");
    QSqlQuery q = query();
    q.prepare(QStringLiteral("SELECT stream, SUM(wh), SUM(recorded_ms) FROM ("
                             "SELECT stream, wh, recorded_ms FROM buckets WHERE %1 AND start>=? AND start<? "
                             "UNION ALL SELECT stream, wh, recorded_ms FROM days WHERE %1 AND start>=? AND start<? "
                             "UNION ALL SELECT stream, wh, recorded_ms FROM buckets WHERE %1 AND start>=? AND start<?"
                             ") GROUP BY stream")
                  .arg(mine));
    QList<HistoryTotals> out;
    for (qsizetype i = 0; i + 1 < bounds.size(); ++i) {
        const qint64 from = bounds.at(i);
        const qint64 to = bounds.at(i + 1);
        // Rounds the start up and the end down to whole days. From 22:00 on day 0 to 22:00 on day
        // 2, the parts are two hours of buckets, day 1 from its daily sum, and 22 hours of
        // buckets.
        qint64 daysFrom = dayOf(from) == from ? from : dayOf(from) + kDayMs;
        qint64 daysTo = dayOf(to);
        // No whole day fits, as from 10:00 to 15:00: both limits become 15:00, the first part
        // covers the period and the other two are empty. For reversed bounds all three parts are
        // empty.
        if (daysFrom >= daysTo || from >= to)
            daysFrom = daysTo = std::max(from, to);
        // The three parts are bound in the order of the three SELECTs, four values each. They meet
        // without overlapping, so no bucket is counted twice.
        for (const auto &[a, b] : {std::pair(from, daysFrom), std::pair(daysFrom, daysTo), std::pair(daysTo, to)}) {
            q.addBindValue(key.account);
            q.addBindValue(key.hub);
            q.addBindValue(a);
            q.addBindValue(b);
        }
        if (!q.exec()) {
            m_lastError = q.lastError().text();
            return std::nullopt;
        }
        HistoryTotals totals;
        // A series without rows in the period is missing from the result and not listed as 0.
        while (q.next()) {
            const QString series = seriesOf.value(q.value(0).toLongLong());
            totals.wattHours.insert(series, q.value(1).toDouble());
            totals.recordedSecs.insert(series, q.value(2).toLongLong() / 1000);
        }
        out.append(totals);
    }
    return out;
}

// From the start of the earliest bucket to the end of the latest, over all series of the key. It
// is empty when there are no buckets, which can happen after pruning even though the streams
// remain.
std::optional<std::pair<qint64, qint64>> HistoryDb::span(const HistoryKey &key)
{
    if (!m_open)
        return std::nullopt;
    std::optional<std::pair<qint64, qint64>> out;
    QSqlQuery q = query();
    // Per series and per end, so each is one step down the (stream, start)
    // index: MIN and MAX in one query would read every bucket.
    const auto end = [&q](const QString &sql, qint64 stream) -> std::optional<qint64> {
        q.prepare(sql);
        q.addBindValue(stream);
        if (q.exec() && q.next() && !q.value(0).isNull())
            return q.value(0).toLongLong();
        return std::nullopt;
    };
    for (const qint64 stream : streams(key)) {
        const std::optional<qint64> min = end(QStringLiteral("SELECT MIN(start) FROM buckets WHERE stream=?"), stream);
        const std::optional<qint64> max = end(QStringLiteral("SELECT MAX(start) FROM buckets WHERE stream=?"), stream);
        if (!min || !max)
            continue;
        const qint64 first = *min;
        const qint64 last = *max + kBucketMs;
        out = out ? std::make_pair(std::min(out->first, first), std::max(out->second, last))
                  : std::make_pair(first, last);
    }
    return out;
}

// Removes the account's data for all its hubs, or nothing if a step fails. The rows of `streams`
// must go last, because the other statements find theirs through them.
bool HistoryDb::erase(const QString &account)
{
    if (!m_open)
        return false;
    QSqlQuery q = query();
    if (!exec(QStringLiteral("BEGIN IMMEDIATE")))
        return false;
    for (const char *sql : {"DELETE FROM samples WHERE stream IN (SELECT id FROM streams WHERE account=?)",
                            "DELETE FROM buckets WHERE stream IN (SELECT id FROM streams WHERE account=?)",
                            "DELETE FROM days WHERE stream IN (SELECT id FROM streams WHERE account=?)",
                            "DELETE FROM streams WHERE account=?"}) {
        q.prepare(QLatin1String(sql));
        q.addBindValue(account);
        if (!q.exec()) {
            m_lastError = q.lastError().text();
            return rollback();
        }
    }
    return exec(QStringLiteral("COMMIT")) || rollback();
}
