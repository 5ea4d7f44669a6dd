#pragma once

#include <memory>

#include "core/state/cells.h"
#include "repositories/auth_repository.h"
#include "repositories/device_repository.h"

// The authentication API: application key and base URL, no session token
// (the calls that need one add it themselves). Built once.
extern const Provider<std::shared_ptr<AuthRepository>> authRepositoryProvider;

// The device API with the current session's token (empty while the restore
// runs or when signed out). Rebuilt on every change of the session value.
extern const Provider<std::shared_ptr<DeviceRepository>> deviceRepositoryProvider;
