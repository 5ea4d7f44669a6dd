#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <coroutine>
#include <cstdint>
#include <optional>
#include <vector>

// The per-user preferences: one JSON object file (preferences.json in the
// app-data folder), keeping each value's type (text, truth value, integer).
//
// Reads are immediate from memory. A set or remove is visible to reads at
// once; the file is rewritten at the next turn of the event loop, bursts of
// changes coalesced into one write, each write a whole-file atomic
// replacement (QSaveFile), so the file always holds one complete state and
// ends with the latest. The task of a set or remove completes when a write
// covering it is on disk, and fails if that write failed.
//
// A file that is not a JSON object is renamed aside (".corrupt-<time>") and
// the store starts empty. A file that exists but cannot be read is an error.
//
// A failed write (disk full, something in the way) is tried again with the
// next change and once more when the store goes; a failure that outlasts a
// retry is logged once (path and reason, never a value).
class PreferencesStore : public QObject
{
    Q_OBJECT
public:
    // The store of this operating-system user; the first call loads it.
    static QCoro::Task<PreferencesStore *> instance();
    // Writes what is pending and drops the shared instance, so that the next
    // instance() loads the file again (tests: a restart).
    static void resetInstance();
    // Writes what the shared instance still holds unwritten, now (at exit).
    static void flushInstance();
    static QString defaultFilePath();

    // Loads `filePath` now (absent file: empty store). Throws PreferencesError.
    explicit PreferencesStore(const QString &filePath, QObject *parent = nullptr);
    // Writes what is still pending and completes the changes waiting for it;
    // later changes fail.
    ~PreferencesStore() override;

    QString filePath() const { return m_filePath; }

    // Writes now what is pending or what the last write failed to save.
    void flush();

    // None when absent; PreferencesError when the stored value has another type.
    std::optional<QString> getString(const QString &key) const;
    std::optional<bool> getBool(const QString &key) const;
    std::optional<int> getInt(const QString &key) const;

    QCoro::Task<void> setString(QString key, QString value);
    QCoro::Task<void> setBool(QString key, bool value);
    QCoro::Task<void> setInt(QString key, int value);
    QCoro::Task<void> remove(QString key);

signals:
    // A write attempt ended; `error` is empty on success.
    void writeFinished(quint64 generation, const QString &error);

private:
    void load();
    void moveCorruptFileAside();
    QCoro::Task<void> change(QString key, std::optional<QJsonValue> value);
    void scheduleWrite();
    void writeNow();
    QString write(const QByteArray &bytes) const;

    struct WriteWaiter
    {
        std::uint64_t generation;
        std::coroutine_handle<> handle;
        QString error;
    };

    QString m_filePath;
    QJsonObject m_values;
    std::uint64_t m_generation = 0;      // of the in-memory state
    std::uint64_t m_writtenGeneration = 0; // of the last write attempt
    bool m_writeScheduled = false;
    bool m_closing = false;
    bool m_lastWriteFailed = false;
    bool m_failureLogged = false; // for the current run of failed writes
    std::vector<WriteWaiter *> m_waiters; // changes waiting for their write
};
