/*
 * Puts a HistoryDb behind a queue of jobs on a private thread. The constructor queues the opening
 * job first, so each later write or query finds it already done, and the destructor queues the
 * closing job last. Queries go through run(), which ties a job to a promise. No lock is needed:
 * m_db is touched only inside those jobs, while m_state, m_offReason and m_keptAs change only in
 * lambdas queued back to the object's own thread. A null m_db tells a job that history is off.
 */
#include "core/storage/history_store.h"

#include "core/logging/log_categories.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPromise>
#include <QStandardPaths>

#include <memory>

namespace {

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// The database's own words go to the log; the owner is told what it means.
QString unwritableReason(const QString &detail)
{
    qCWarning(lcStorage, "local history cannot be written: %s", qUtf8Printable(detail));
    return QStringLiteral("The local history file cannot be written (the disk may be full or the file read-only), "
                          "so no history is kept until the console starts again.");
}

} // namespace

HistoryStore::HistoryStore(const QString &path, QObject *parent) : QObject(parent), m_path(path)
{
    m_thread.setObjectName(QStringLiteral("history"));
    // Has no parent because moveToThread refuses an object with one; the finished connection below
    // takes care of its deletion instead.
    m_worker = new QObject;
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start(QThread::LowPriority);

    // Shared because QPromise can only be moved, while the std::function taken by post() must be
    // copyable.
    auto promise = std::make_shared<QPromise<void>>();
    m_opened = promise->future();
    promise->start();
    post([this, path, promise] {
        m_db = new HistoryDb(path);
        const HistoryDb::OpenOutcome outcome = m_db->open(nowMs());
        if (outcome.state != HistoryDb::Opened::Ready && outcome.state != HistoryDb::Opened::StartedAfresh) {
            // From here on a non-null m_db means a usable file, which is the one test the other
            // jobs make.
            delete m_db;
            m_db = nullptr;
        }
        QMetaObject::invokeMethod(
            this,
            [this, outcome] {
                switch (outcome.state) {
                case HistoryDb::Opened::Ready:
                case HistoryDb::Opened::StartedAfresh:
                    m_state = State::On;
                    m_keptAs = outcome.keptAs;
                    emit stateChanged();
                    break;
                case HistoryDb::Opened::Newer:
                    turnOff(QStringLiteral("The local history was written by a newer version of the console and is "
                                           "left as it is."));
                    break;
                case HistoryDb::Opened::Unwritable:
                    turnOff(unwritableReason(outcome.error));
                    break;
                }
            },
            Qt::QueuedConnection);
        // Comes after the state change is queued, yet code that blocks the object's thread on
        // opened() can still read State::Opening: the change needs that thread's event loop to
        // run.
        promise->finish();
    });
}

HistoryStore::~HistoryStore()
{
    // Runs after everything asked before it: no write is lost.
    post([this] {
        delete m_db;
        m_db = nullptr;
        // Quitting from inside the last job keeps the event loop alive until the jobs queued
        // before it have run.
        QThread::currentThread()->quit();
    });
    // The thread must have ended before m_thread is destroyed, as destroying a running QThread
    // aborts the program.
    m_thread.wait();
}

QString HistoryStore::defaultFilePath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("history.sqlite"));
}

void HistoryStore::post(std::function<void()> job)
{
    QMetaObject::invokeMethod(m_worker, std::move(job), Qt::QueuedConnection);
}

void HistoryStore::turnOff(const QString &reason)
{
    // Off is final for this object, and the first reason given is the one kept.
    if (m_state == State::Off)
        return;
    m_state = State::Off;
    m_offReason = reason;
    emit stateChanged();
}

template<class T>
QFuture<T> HistoryStore::run(std::function<T(HistoryDb &)> job, T whenOff)
{
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    // The choice between the job and whenOff is made when the job runs, so a query queued behind a
    // failing write still gets its answer.
    post([this, job = std::move(job), whenOff = std::move(whenOff), promise] {
        promise->addResult(m_db ? job(*m_db) : whenOff);
        promise->finish();
    });
    return future;
}

void HistoryStore::record(const HistoryKey &key, const HistorySeries &samples)
{
    // Writes made while the state is still Opening are queued as well and run after the opening
    // job.
    if (m_state == State::Off)
        return;
    post([this, key, samples] {
        // With three writes queued and the first one failing, the other two find m_db null here
        // and return, even though turnOff() has not run yet.
        if (!m_db || m_db->record(key, samples, nowMs()))
            return;
        // A write that fails (disk full, file gone read-only) ends history
        // for the run; the rest of the console goes on.
        const QString error = m_db->lastError();
        delete m_db;
        m_db = nullptr;
        QMetaObject::invokeMethod(
            this,
            [this, error] { turnOff(unwritableReason(error)); },
            Qt::QueuedConnection);
    });
}

QFuture<std::optional<HistoryRange>> HistoryStore::range(const HistoryKey &key, qint64 fromMs, qint64 toMs,
                                                         const QStringList &only)
{
    return run<std::optional<HistoryRange>>(
        [key, fromMs, toMs, only](HistoryDb &db) { return db.range(key, fromMs, toMs, nowMs(), only); },
        std::nullopt);
}

QFuture<std::optional<QList<HistoryTotals>>> HistoryStore::totals(const HistoryKey &key, const QList<qint64> &bounds)
{
    return run<std::optional<QList<HistoryTotals>>>([key, bounds](HistoryDb &db) { return db.totals(key, bounds); },
                                                    std::nullopt);
}

QFuture<std::optional<std::pair<qint64, qint64>>> HistoryStore::span(const HistoryKey &key)
{
    return run<std::optional<std::pair<qint64, qint64>>>([key](HistoryDb &db) { return db.span(key); },
                                                         std::nullopt);
}

QFuture<bool> HistoryStore::erase(const QString &account)
{
    // False is also the answer when history is off, so it does not by itself mean that the
    // deletion was tried.
    return run<bool>([account](HistoryDb &db) { return db.erase(account); }, false);
}
