#include "app/providers/repository_providers.h"

#include "app/app_providers.h"
#include "app/auth_state.h"
#include "core/network/api_client.h"

const Provider<std::shared_ptr<AuthRepository>> authRepositoryProvider = computedProvider(
    [](Ref &ref) {
        const AppEnv env = ref.watch(appEnvProvider);
        return std::make_shared<AuthRepository>(std::make_shared<ApiClient>(env.appKey, env.apiBaseUrl));
    },
    KeepAlive);

const Provider<std::shared_ptr<DeviceRepository>> deviceRepositoryProvider = computedProvider(
    [](Ref &ref) {
        const AppEnv env = ref.watch(appEnvProvider);
        const AsyncValue<AuthSessionState> session = ref.watch(authControllerProvider);
        QString token;
        if (const AuthSessionState *s = session.valuePtr())
            token = s->token.value_or(QString());
        return std::make_shared<DeviceRepository>(std::make_shared<ApiClient>(env.appKey, env.apiBaseUrl, token));
    },
    KeepAlive);
