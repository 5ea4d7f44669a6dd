#pragma once

#include <memory>

#include "core/network/api_client.h"
#include "core/network/request_log.h"
#include "core/state/cells.h"
#include "repositories/auth_repository.h"
#include "repositories/device_repository.h"

// The time limits of the clients the two API cells build. The program
// always uses these defaults; tests override the cell so that a time-out
// does not take ten seconds.
struct ApiTimeLimits
{
    int connectMs = ApiClient::kDefaultConnectTimeoutMs;
    int receiveMs = ApiClient::kDefaultReceiveTimeoutMs;
    int deadlineMs = ApiClient::kDefaultRequestDeadlineMs;

    friend bool operator==(const ApiTimeLimits &, const ApiTimeLimits &) = default;
};

extern const SettableProvider<ApiTimeLimits> apiTimeLimitsProvider;

// The run's latest API requests, written by every client the cells build.
extern const Provider<std::shared_ptr<RequestLog>> requestLogProvider;

// A client of the one API with the run's settings and request log; an empty
// token leaves the Authorization header out.
std::shared_ptr<ApiClient> apiClientFor(Ref &ref, const QString &token);

// The authentication API: application key and base URL, no session token
// (the calls that need one add it themselves). Built once.
extern const Provider<std::shared_ptr<AuthRepository>> authRepositoryProvider;

// The device API with the current session's token (empty while the restore
// runs or when signed out). Rebuilt on every change of the session value.
extern const Provider<std::shared_ptr<DeviceRepository>> deviceRepositoryProvider;
