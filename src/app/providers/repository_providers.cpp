/*
 * Builds the two API repositories, each around its own client, which apiClientFor assembles from
 * the watched environment and time limits. The authentication repository always passes an empty
 * token, the device repository the token of the watched session. One request log is shared by both
 * clients.
 */
#include "app/providers/repository_providers.h"

#include "app/app_providers.h"
#include "app/auth_state.h"
#include "core/network/api_client.h"

const SettableProvider<ApiTimeLimits> apiTimeLimitsProvider =
    settableProvider<ApiTimeLimits>(ApiTimeLimits{}, KeepAlive);

const Provider<std::shared_ptr<RequestLog>> requestLogProvider = computedProvider(
    [](Ref &) { return std::make_shared<RequestLog>(); }, KeepAlive);

std::shared_ptr<ApiClient> apiClientFor(Ref &ref, const QString &token)
{
    const AppEnv env = ref.watch(appEnvProvider);
    const ApiTimeLimits limits = ref.watch(apiTimeLimitsProvider);
    auto client = std::make_shared<ApiClient>(env.appKey, env.apiBaseUrl, token, limits.connectMs,
                                              limits.receiveMs, limits.deadlineMs);
    // Read, not watched: the log adds no dependency, while the watches above make the calling cell
    // rebuild.
    client->setRequestLog(ref.read(requestLogProvider));
    return client;
}

const Provider<std::shared_ptr<AuthRepository>> authRepositoryProvider = computedProvider(
    [](Ref &ref) {
        return std::make_shared<AuthRepository>(apiClientFor(ref, QString()));
    },
    KeepAlive);

const Provider<std::shared_ptr<DeviceRepository>> deviceRepositoryProvider = computedProvider(
    [](Ref &ref) {
        const AsyncValue<AuthSessionState> session = ref.watch(authControllerProvider);
        QString token;
        // Without a session value or token, the repository is still built, with an empty token.
        if (const AuthSessionState *s = session.valuePtr())
            token = s->token.value_or(QString());
        return std::make_shared<DeviceRepository>(apiClientFor(ref, token));
    },
    KeepAlive);
