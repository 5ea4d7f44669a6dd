/*
 * Reads, stores and removes one entry of the system's credential store, each as a coroutine with a
 * time limit. On Linux, the public operations first ask which backend is preferred and may go to
 * the Secret Service code; otherwise they run a QtKeychain job. A job is built, raced against the
 * limit, and then either has its error examined or, when late, is let go to end by itself.
 * Failures leave as exceptions through two small helpers, so the operations share one wording.
 */
#include "core/storage/credential_store.h"

#include "core/storage/credential_store_error.h"

#include <QCoro/QCoroSignal>
#include <qt6keychain/keychain.h>

#if defined(Q_OS_LINUX)
#include "core/storage/secret_service.h"
#endif

#include <memory>
#include <string>

namespace {

// The coroutine may resume from inside the job's own finished signal, so the job is destroyed from
// the event loop and not while it is still on the call stack.
struct LaterDeleter
{
    void operator()(QKeychain::Job *job) const { job->deleteLater(); }
};

using JobPtr = std::unique_ptr<QKeychain::Job, LaterDeleter>;

template<class J> JobPtr makeJob(const QString &service, const QString &key)
{
    JobPtr job(new J(service));
    // QtKeychain jobs delete themselves after finishing unless told otherwise. The error and the
    // text are read after that signal, so JobPtr has to stay the owner.
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

// Starts the job; false when it has not finished within the limit.
QCoro::Task<bool> finishesInTime(QKeychain::Job *job, std::chrono::milliseconds timeLimit)
{
    // Listen before starting: a job may finish at once.
    auto finished = qCoro(job, &QKeychain::Job::finished, timeLimit);
    job->start();
    // On a timeout the awaited optional is empty, which is what tells a late job from a finished
    // one.
    const auto outcome = co_await std::move(finished);
    co_return outcome.has_value();
}

// A job that runs late is left to end on its own and then delete itself:
// the backend may still call back into it, so it must not go before.
void abandon(JobPtr job)
{
    job.release()->setAutoDelete(true);
}

// A late job has no error of its own to report, so OtherError fills the code; the exception's type
// is what marks the timeout.
[[noreturn]] void timedOut(const char *operation, std::chrono::milliseconds timeLimit)
{
    throwCredentialStoreTimeout(QKeychain::OtherError, operation, timeLimit);
}

[[noreturn]] void fail(const char *operation, const QKeychain::Job &job)
{
    throwCredentialStoreError(job.error(), operation, job.errorString().toStdString());
}

QCoro::Task<std::optional<QString>> readEntry(QString service, QString key,
                                              std::chrono::milliseconds timeLimit)
{
    auto job = makeJob<QKeychain::ReadPasswordJob>(service, key);
    QCoro::Task<bool> running = finishesInTime(job.get(), timeLimit);
    if (!co_await std::move(running)) {
        // The job must leave JobPtr before the throw, or unwinding would schedule its deletion
        // while the backend can still call it.
        abandon(std::move(job));
        timedOut("read", timeLimit);
    }
    // A missing entry is an answer and not a failure, so it is sorted out before the general error
    // test.
    if (job->error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (job->error() != QKeychain::NoError)
        fail("read", *job);
    co_return static_cast<QKeychain::ReadPasswordJob &>(*job).textData();
}

QCoro::Task<void> writeEntry(QString service, QString key, QString value,
                             std::chrono::milliseconds timeLimit)
{
    auto job = makeJob<QKeychain::WritePasswordJob>(service, key);
    static_cast<QKeychain::WritePasswordJob &>(*job).setTextData(value);
    QCoro::Task<bool> running = finishesInTime(job.get(), timeLimit);
    if (!co_await std::move(running)) {
        abandon(std::move(job));
        timedOut("store", timeLimit);
    }
    if (job->error() != QKeychain::NoError)
        fail("store", *job);
}

QCoro::Task<void> deleteEntry(QString service, QString key, std::chrono::milliseconds timeLimit)
{
    auto job = makeJob<QKeychain::DeletePasswordJob>(service, key);
    QCoro::Task<bool> running = finishesInTime(job.get(), timeLimit);
    if (!co_await std::move(running)) {
        abandon(std::move(job));
        timedOut("remove", timeLimit);
    }
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        fail("remove", *job);
}

#if defined(Q_OS_LINUX)
secret_service::Entry entryOf(const CredentialStore &store)
{
    return {store.service(), store.key(), store.timeLimit()};
}

// The limit becomes a point in time counted from the call. With a limit of 10000 ms that is ten
// seconds after get(), set() or remove() was entered, and the steady clock keeps changes of the
// system time from moving it.
secret_service::Deadline deadlineOf(const CredentialStore &store)
{
    return std::chrono::steady_clock::now() + store.timeLimit();
}

// Asked once per process. A fixed answer keeps a later read on the same backend as the earlier
// write.
bool speaksSecretServiceItself()
{
    static const bool preferred = secret_service::isPreferredStore();
    return preferred;
}
#endif

} // namespace

CredentialStore::CredentialStore(QString service, QString key, std::chrono::milliseconds timeLimit)
    : m_service(std::move(service)), m_key(std::move(key)), m_timeLimit(timeLimit)
{
}

CredentialStore::CredentialStore(std::chrono::milliseconds timeLimit)
    : CredentialStore(serviceName, tokenKey, timeLimit)
{
}

// A plain function and not a coroutine: the names and the limit are taken from the store before it
// returns, so the task does not refer back to this object.
QCoro::Task<std::optional<QString>> CredentialStore::get() const
{
#if defined(Q_OS_LINUX)
    if (speaksSecretServiceItself())
        return secret_service::read(entryOf(*this), deadlineOf(*this));
#endif
    return readEntry(m_service, m_key, m_timeLimit);
}

QCoro::Task<void> CredentialStore::set(QString value) const
{
#if defined(Q_OS_LINUX)
    if (speaksSecretServiceItself())
        return secret_service::write(entryOf(*this), std::move(value), deadlineOf(*this));
#endif
    return writeEntry(m_service, m_key, std::move(value), m_timeLimit);
}

QCoro::Task<void> CredentialStore::remove() const
{
#if defined(Q_OS_LINUX)
    if (speaksSecretServiceItself())
        return secret_service::erase(entryOf(*this), deadlineOf(*this));
#endif
    return deleteEntry(m_service, m_key, m_timeLimit);
}
