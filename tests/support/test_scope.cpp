#include "test_scope.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>

#include "app/app_providers.h"
#include "app/auth_state.h"
#include "app/providers/hub_feed.h"
#include "core/storage/preferences_store.h"

QString testCredentialService()
{
    return QStringLiteral("%1 test %2 %3")
        .arg(CredentialStore::serviceName, QCoreApplication::applicationName())
        .arg(QCoreApplication::applicationPid());
}

CredentialStore testCredentialStore(std::chrono::milliseconds timeLimit)
{
    return CredentialStore(testCredentialService(), CredentialStore::tokenKey, timeLimit);
}

AppEnv unreachableTestEnv()
{
    return AppEnv{QStringLiteral("http://127.0.0.1:9"), QStringLiteral("test-app-key")};
}

std::unique_ptr<Scope> makeTestScope(AppEnv env)
{
    auto scope = std::make_unique<Scope>();
    scope->overrideWith(appEnvProvider, std::move(env));
    scope->overrideWith(credentialStoreProvider, testCredentialStore());
    // A failed feed tries again only where a test says when: a retry of its
    // own would add requests to counts the test is checking.
    scope->overrideWith(feedRetryProvider, FeedRetry{{std::chrono::hours(1)}});
    return scope;
}

ScratchPreferences::ScratchPreferences()
{
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dataDir.path()));
    PreferencesStore::resetInstance();
}

ScratchPreferences::~ScratchPreferences()
{
    PreferencesStore::resetInstance();
}

RootScope::RootScope(AppEnv env)
{
    m_scope = makeTestScope(std::move(env));
    Scope::setRoot(m_scope.get());
}

RootScope::~RootScope()
{
    if (Scope::root() == m_scope.get())
        Scope::setRoot(nullptr);
    m_scope.reset();
    settleAfterTeardown();
}

void settleAfterTeardown()
{
    // A disposed pause ends on a zero timer and resumes through a queued
    // call: a few turns of the loop, not a wait for anything slow.
    QDeadlineTimer deadline(100);
    while (!deadline.hasExpired()) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}
