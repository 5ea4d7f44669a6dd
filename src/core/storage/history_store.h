#pragma once

#include "core/storage/history_db.h"

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>

#include <functional>

// The energy history file, used from the window's thread: every call runs
// on the store's own thread, one after another in the order made, so a
// write or a query never holds a frame. Answers come back as futures.
//
// History is off for the run when the file cannot be opened or written:
// every call then answers "nothing" at once, and `state()` says why.
class HistoryStore : public QObject
{
    Q_OBJECT
public:
    enum class State { Opening, On, Off };

    // Starts opening `path` on the store's thread.
    explicit HistoryStore(const QString &path, QObject *parent = nullptr);
    // Waits for what was asked before (writes are kept), then closes.
    ~HistoryStore() override;

    // The platform's per-user application data folder's history file.
    static QString defaultFilePath();

    const QString &path() const { return m_path; }
    State state() const { return m_state; }
    // Why history is off, in the user's words; empty while it is on.
    QString offReason() const { return m_offReason; }
    // Set when a damaged file was set aside at open: where it was kept.
    QString keptAs() const { return m_keptAs; }

    // Resolves once the file is open (or history is off).
    QFuture<void> opened() const { return m_opened; }

    void record(const HistoryKey &key, const HistorySeries &samples);
    QFuture<std::optional<HistoryRange>> range(const HistoryKey &key, qint64 fromMs, qint64 toMs,
                                               const QStringList &only = {});
    QFuture<std::optional<QList<HistoryTotals>>> totals(const HistoryKey &key, const QList<qint64> &bounds);
    QFuture<std::optional<std::pair<qint64, qint64>>> span(const HistoryKey &key);
    QFuture<bool> erase(const QString &account);

signals:
    // On the window's thread: the store opened, or history turned off.
    void stateChanged();

private:
    template<class T>
    QFuture<T> run(std::function<T(HistoryDb &)> job, T whenOff);
    void post(std::function<void()> job);
    void turnOff(const QString &reason);

    QString m_path;
    QThread m_thread;
    QObject *m_worker = nullptr; // lives on m_thread
    HistoryDb *m_db = nullptr;   // made, used and deleted on m_thread only
    QFuture<void> m_opened;
    State m_state = State::Opening;
    QString m_offReason;
    QString m_keptAs;
};
