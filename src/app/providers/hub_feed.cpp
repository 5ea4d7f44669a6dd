/*
 * Decides whether a hub feed may poll and how long it waits after failures. pollHub asks for the
 * hub at the start of a run, spaces its retries with FeedRetry::after and has the session checked
 * when a refused one ends the run.
 */
#include "app/providers/hub_feed.h"

#include "app/app_providers.h"
#include "app/auth_state.h"
#include "app/device_state.h"

#include <algorithm>

const SettableProvider<FeedPauses> feedPausesProvider = settableProvider<FeedPauses>(FeedPauses{}, KeepAlive);
const SettableProvider<FeedRetry> feedRetryProvider = settableProvider<FeedRetry>(FeedRetry{}, KeepAlive);

std::chrono::milliseconds FeedRetry::after(int failures) const
{
    // An empty list waits the program's own longest step.
    if (delays.isEmpty())
        return FeedRetry{}.delays.last();
    // With the default delays one failure picks index 0 (5 s), three pick index 2 (20 s), and five
    // or more stay at index 4 (60 s).
    return delays.at(std::clamp<qsizetype>(failures - 1, 0, delays.size() - 1));
}

std::optional<QString> pollableHubId(const QString &appKey, const std::optional<QString> &token,
                                     const QString &selectedHubId)
{
    const QString hubId = selectedHubId.trimmed();
    if (appKey.trimmed().isEmpty() || !token || token->trimmed().isEmpty() || hubId.isEmpty())
        return std::nullopt;
    return hubId;
}

std::optional<QString> watchPollableHubId(Ref &ref)
{
    const AppEnv env = ref.watch(appEnvProvider);
    const AsyncValue<AuthSessionState> session = ref.watch(authControllerProvider);
    const QString selected = ref.watch(selectedDeviceProvider);
    std::optional<QString> token;
    // Without a session value the token stays none and the feed cannot poll; the watch above
    // restarts it when the session changes.
    if (const AuthSessionState *state = session.valuePtr())
        token = state->token;
    return pollableHubId(env.appKey, token, selected);
}

void checkSessionAfterRefusal(Ref &ref)
{
    QCoro::Task<void> check = ref.controller(authControllerProvider)->checkSession();
    Q_UNUSED(check); // runs to its end on its own
}
