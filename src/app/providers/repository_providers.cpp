#include "app/providers/repository_providers.h"

#include "app/app_providers.h"
#include "app/auth_state.h"
#include "core/network/api_client.h"

const SettableProvider<ApiTimeLimits> apiTimeLimitsProvider =
    settableProvider<ApiTimeLimits>(ApiTimeLimits{}, KeepAlive);

namespace {

std::shared_ptr<ApiClient> clientFor(Ref &ref, const QString &token)
{
    const AppEnv env = ref.watch(appEnvProvider);
    const ApiTimeLimits limits = ref.watch(apiTimeLimitsProvider);
    return std::make_shared<ApiClient>(env.appKey, env.apiBaseUrl, token, limits.connectMs, limits.receiveMs,
                                       limits.deadlineMs);
}

} // namespace

const Provider<std::shared_ptr<AuthRepository>> authRepositoryProvider = computedProvider(
    [](Ref &ref) {
        return std::make_shared<AuthRepository>(clientFor(ref, QString()));
    },
    KeepAlive);

const Provider<std::shared_ptr<DeviceRepository>> deviceRepositoryProvider = computedProvider(
    [](Ref &ref) {
        const AsyncValue<AuthSessionState> session = ref.watch(authControllerProvider);
        QString token;
        if (const AuthSessionState *s = session.valuePtr())
            token = s->token.value_or(QString());
        return std::make_shared<DeviceRepository>(clientFor(ref, token));
    },
    KeepAlive);
