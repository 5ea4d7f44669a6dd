#pragma once

#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <memory>

#include "app/app_env.h"
#include "core/state/scope.h"
#include "core/storage/credential_store.h"

// The credential-store entry of this test process alone: processes that run
// side by side in one keyring session never see each other's token.
QString testCredentialService();
CredentialStore testCredentialStore(std::chrono::milliseconds timeLimit = CredentialStore::kDefaultTimeLimit);

// An environment whose server nobody answers (port 9 on loopback).
AppEnv unreachableTestEnv();

// Lets what a torn-down scope or window left running come to its end: a
// disposed feed wakes once more to return, deferred deletes run. Without
// this they would outlive the test and count as leaks at exit.
void settleAfterTeardown();

// A scope as tests start one: the given environment and this process's own
// credential-store entry; a failed feed does not try again by itself
// (tests that check retries set feedRetryProvider); every other cell as the
// program has it.
std::unique_ptr<Scope> makeTestScope(AppEnv env = unreachableTestEnv());

// A preferences file of the test's own while this lives: a scratch app-data
// folder, and the shared store dropped at both ends (pending writes reach
// the file first).
class ScratchPreferences
{
public:
    ScratchPreferences();
    ~ScratchPreferences();
    ScratchPreferences(const ScratchPreferences &) = delete;
    ScratchPreferences &operator=(const ScratchPreferences &) = delete;

    QString folder() const { return m_dataDir.path(); }

private:
    QTemporaryDir m_dataDir;
};

// The program's root scope for the length of a test: a test scope that is
// Scope::root() while it lives, for view models, QML singletons and the
// router, over an app-data folder of its own (the preferences file starts
// absent and goes with it).
class RootScope
{
public:
    explicit RootScope(AppEnv env = unreachableTestEnv());
    ~RootScope();
    RootScope(const RootScope &) = delete;
    RootScope &operator=(const RootScope &) = delete;

    Scope &operator*() const { return *m_scope; }
    Scope *operator->() const { return m_scope.get(); }
    Scope *get() const { return m_scope.get(); }

private:
    ScratchPreferences m_preferences;
    std::unique_ptr<Scope> m_scope;
};
