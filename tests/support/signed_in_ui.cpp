/*
 * Starts the in-process backend, signs an account in through the real AuthRepository and stores
 * its token, then clears both stores after the test. storeSignIn needs a backend that is already
 * listening, since it logs in at its base URL.
 */
#include "signed_in_ui.h"

#include <QDebug>

#include "core/network/api_client.h"
#include "core/storage/credential_store.h"
#include "core/storage/preferences_store.h"
#include "repositories/auth_repository.h"
#include "task_helpers.h"
#include "test_scope.h"

std::unique_ptr<DevBackend> startUiBackend(DevBackend::Options options)
{
    options.passwordIterations = 1000;
    auto backend = std::make_unique<DevBackend>(options);
    if (backend->listen(0) == 0)
        return nullptr;
    return backend;
}

bool storeSignIn(const DevBackend &backend, const QString &appKey, const QString &email)
{
    try {
        const AuthRepository auth(std::make_shared<ApiClient>(appKey, backend.baseUrl().toString()));
        const AuthResult signedIn = awaitTask(auth.login(email, demo::kPassword));
        // testCredentialStore() names its entry after this program and process, so a scope from
        // makeTestScope in the same process reads this token.
        awaitTask(testCredentialStore().set(signedIn.token));
        return true;
    } catch (const std::exception &e) {
        qWarning() << "sign-in for the test failed:" << e.what();
        return false;
    }
}

void forgetSignIn()
{
    PreferencesStore::resetInstance();
    try {
        // A failed removal only warns, so cleanup never throws a std::exception into the test.
        awaitTask(testCredentialStore().remove());
    } catch (const std::exception &e) {
        qWarning() << "cleanup remove failed" << e.what();
    }
}
