/*
 * Keeps a JSON object in memory and writes it back whole. Each change raises m_generation, updates
 * m_values at once, and suspends its coroutine in m_waiters until a write covers that number.
 * scheduleWrite() gathers the changes of one event loop turn into one writeNow(), which records
 * the outcome, emits writeFinished and only then resumes the covered coroutines. flush() takes the
 * same path without waiting for the timer, and the destructor relies on it so that no coroutine
 * stays suspended.
 */
#include "core/storage/preferences_store.h"

#include "core/logging/log_categories.h"

#include "core/storage/preferences_error.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>


#include <cmath>
#include <limits>

namespace {

// A QPointer turns null by itself when the store is deleted, whether by resetInstance() or by its
// parent, the application object.
QPointer<PreferencesStore> s_instance;

// Error texts name the type found through this, so the stored value itself stays out of them.
const char *typeName(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return "a truth value";
    case QJsonValue::Double:
        return "a number";
    case QJsonValue::String:
        return "text";
    case QJsonValue::Array:
        return "a list";
    case QJsonValue::Object:
        return "an object";
    default:
        return "null";
    }
}

[[noreturn]] void wrongType(const QString &key, const QJsonValue &value, const char *wanted)
{
    throw PreferencesError("preference " + key.toStdString() + " holds " + typeName(value)
                           + ", not " + wanted);
}

} // namespace

QCoro::Task<PreferencesStore *> PreferencesStore::instance()
{
    // If loading throws, s_instance stays null: the awaiting caller gets the exception and the
    // next call tries the file again.
    if (!s_instance)
        s_instance = new PreferencesStore(defaultFilePath(), QCoreApplication::instance());
    co_return s_instance.data();
}

void PreferencesStore::resetInstance()
{
    delete s_instance.data();
}

void PreferencesStore::flushInstance()
{
    if (s_instance)
        s_instance->flush();
}

QString PreferencesStore::defaultFilePath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (folder.isEmpty())
        throw PreferencesError("no per-user application data folder");
    return QDir(folder).filePath(QStringLiteral("preferences.json"));
}

PreferencesStore::PreferencesStore(const QString &filePath, QObject *parent)
    : QObject(parent), m_filePath(filePath)
{
    load();
}

PreferencesStore::~PreferencesStore()
{
    // Set before the flush: a coroutine resumed by that write may ask for another change, which
    // must fail rather than wait on a store that is going away.
    m_closing = true;
    flush();
}

void PreferencesStore::flush()
{
    // The failure flag is needed beside the generations, because a failed write also advances
    // m_writtenGeneration. If write 3 fails, both counters stand at 3 and only m_lastWriteFailed
    // brings about the retry.
    if (m_writtenGeneration < m_generation || !m_waiters.empty() || m_lastWriteFailed)
        writeNow();
}

void PreferencesStore::load()
{
    QFile file(m_filePath);
    if (!file.exists())
        return;
    // Starting empty here would let the next write replace contents that may be perfectly good, so
    // the constructor fails instead.
    if (!file.open(QIODevice::ReadOnly))
        throw PreferencesError("cannot read the preferences file " + m_filePath.toStdString() + ": "
                               + file.errorString().toStdString());
    const QByteArray bytes = file.readAll();
    file.close();
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    // Valid JSON of another shape, such as a bare list, counts as damaged too.
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        moveCorruptFileAside();
        return;
    }
    m_values = document.object();
}

void PreferencesStore::moveCorruptFileAside()
{
    const QString stem = m_filePath + QStringLiteral(".corrupt-")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = stem;
    // The time stamp has a resolution of one second, so a second damaged file within it gets the
    // suffix -1, a third -2.
    for (int n = 1; QFileInfo::exists(target); ++n)
        target = stem + QLatin1Char('-') + QString::number(n);
    // If it cannot be moved, the next write replaces it: the store starts
    // empty either way.
    QFile::rename(m_filePath, target);
}

std::optional<QString> PreferencesStore::getString(const QString &key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        return std::nullopt;
    if (!it->isString())
        wrongType(key, *it, "text");
    return it->toString();
}

std::optional<bool> PreferencesStore::getBool(const QString &key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        return std::nullopt;
    if (!it->isBool())
        wrongType(key, *it, "a truth value");
    return it->toBool();
}

std::optional<int> PreferencesStore::getInt(const QString &key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        return std::nullopt;
    const double number = it->toDouble();
    if (!it->isDouble() || std::trunc(number) != number
        || number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
        wrongType(key, *it, "an integer");
    return static_cast<int>(number);
}

QCoro::Task<void> PreferencesStore::setString(QString key, QString value)
{
    return change(std::move(key), QJsonValue(value));
}

QCoro::Task<void> PreferencesStore::setBool(QString key, bool value)
{
    return change(std::move(key), QJsonValue(value));
}

QCoro::Task<void> PreferencesStore::setInt(QString key, int value)
{
    return change(std::move(key), QJsonValue(value));
}

QCoro::Task<void> PreferencesStore::remove(QString key)
{
    return change(std::move(key), std::nullopt);
}

QCoro::Task<void> PreferencesStore::change(QString key, std::optional<QJsonValue> value)
{
    if (m_closing)
        throw PreferencesError("the preferences store is closed");
    // The edit stays in memory even if its write fails; the caller then gets an exception, but
    // reads keep returning the new value and a later write includes it.
    if (value)
        m_values.insert(key, *value);
    else
        m_values.remove(key);
    // Lives in the coroutine's frame, which stays in place while suspended, so m_waiters can hold
    // a plain pointer to it.
    WriteWaiter waiter{++m_generation, {}, {}};
    scheduleWrite();

    struct WaitForWrite
    {
        PreferencesStore *store;
        WriteWaiter *waiter;
        // Never ready: completion comes only from a write attempt.
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle)
        {
            waiter->handle = handle;
            store->m_waiters.push_back(waiter);
        }
        void await_resume() const noexcept { }
    };
    co_await WaitForWrite{this, &waiter};
    // Resumed by the first write that covers this change, possibly from the
    // store's destructor: only the waiter may be touched here.
    if (!waiter.error.isEmpty())
        throw PreferencesError(waiter.error.toStdString());
}

void PreferencesStore::scheduleWrite()
{
    if (m_writeScheduled)
        return;
    m_writeScheduled = true;
    // With a flush followed by another change, two timers can be pending; the first to fire writes
    // and clears the flag, and the second does nothing. Having this as context cancels them when
    // the store is destroyed.
    QTimer::singleShot(0, this, [this] {
        if (m_writeScheduled) // else a flush came first
            writeNow();
    });
}

void PreferencesStore::writeNow()
{
    // Cleared first, so that a change made by a writeFinished handler or a resumed coroutine
    // schedules a write of its own.
    m_writeScheduled = false;
    const std::uint64_t generation = m_generation;
    const QString error = write(QJsonDocument(m_values).toJson(QJsonDocument::Indented));
    m_writtenGeneration = generation;
    if (error.isEmpty()) {
        m_lastWriteFailed = false;
        m_failureLogged = false;
    } else {
        // Once a retry has failed too, or at exit when none will follow.
        if ((m_lastWriteFailed || m_closing) && !m_failureLogged) {
            qCWarning(lcStorage, "preferences: changes to %s could not be saved and may be lost (%s)",
                     qUtf8Printable(QDir::toNativeSeparators(m_filePath)), qUtf8Printable(error));
            m_failureLogged = true;
        }
        m_lastWriteFailed = true;
    }
    emit writeFinished(generation, error);

    std::vector<WriteWaiter *> covered;
    // If the write covered generation 7 and a writeFinished handler then made change 8, that
    // waiter stays for the next write. The covered ones are moved to a local list because a
    // resumed coroutine may alter m_waiters or delete the store.
    std::erase_if(m_waiters, [&](WriteWaiter *waiter) {
        if (waiter->generation > generation)
            return false;
        waiter->error = error;
        covered.push_back(waiter);
        return true;
    });
    // Nothing of this object is used after the first resumption.
    for (WriteWaiter *waiter : covered)
        waiter->handle.resume();
}

QString PreferencesStore::write(const QByteArray &bytes) const
{
    const QFileInfo info(m_filePath);
    if (!QDir().mkpath(info.absolutePath()))
        return QStringLiteral("cannot create the folder of the preferences file ")
            + info.absolutePath();
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot write the preferences file: ") + file.errorString();
    // A short write counts as a failure; without commit() the previous file stays untouched.
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return QStringLiteral("cannot write the preferences file: ") + reason;
    }
    if (!file.commit())
        return QStringLiteral("cannot write the preferences file: ") + file.errorString();
    // An empty string means success, which writeNow() and the waiters test for.
    return {};
}
