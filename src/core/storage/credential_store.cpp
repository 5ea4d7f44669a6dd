#include "core/storage/credential_store.h"

#include "core/storage/credential_store_error.h"

#include <QCoro/QCoroSignal>
#include <qt6keychain/keychain.h>

#include <memory>

namespace {

struct LaterDeleter
{
    void operator()(QKeychain::Job *job) const { job->deleteLater(); }
};

template<class J> using JobPtr = std::unique_ptr<J, LaterDeleter>;

template<class J> JobPtr<J> makeJob(const QString &service, const QString &key)
{
    JobPtr<J> job(new J(service));
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

QCoro::Task<void> run(QKeychain::Job *job)
{
    // Listen before starting: a job may finish at once.
    auto finished = qCoro(job, &QKeychain::Job::finished);
    job->start();
    co_await finished;
}

[[noreturn]] void fail(const char *operation, const QKeychain::Job &job)
{
    throw CredentialStoreError(job.error(),
                               std::string("credential store: could not ") + operation
                                   + " the session token: " + job.errorString().toStdString());
}

QCoro::Task<std::optional<QString>> readEntry(QString service, QString key)
{
    auto job = makeJob<QKeychain::ReadPasswordJob>(service, key);
    co_await run(job.get());
    if (job->error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (job->error() != QKeychain::NoError)
        fail("read", *job);
    co_return job->textData();
}

QCoro::Task<void> writeEntry(QString service, QString key, QString value)
{
    auto job = makeJob<QKeychain::WritePasswordJob>(service, key);
    job->setTextData(value);
    co_await run(job.get());
    if (job->error() != QKeychain::NoError)
        fail("store", *job);
}

QCoro::Task<void> deleteEntry(QString service, QString key)
{
    auto job = makeJob<QKeychain::DeletePasswordJob>(service, key);
    co_await run(job.get());
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        fail("remove", *job);
}

} // namespace

CredentialStore::CredentialStore(QString service, QString key)
    : m_service(std::move(service)), m_key(std::move(key))
{
}

QCoro::Task<std::optional<QString>> CredentialStore::get() const
{
    return readEntry(m_service, m_key);
}

QCoro::Task<void> CredentialStore::set(QString value) const
{
    return writeEntry(m_service, m_key, std::move(value));
}

QCoro::Task<void> CredentialStore::remove() const
{
    return deleteEntry(m_service, m_key);
}
