#pragma once

#include <memory>
#include <optional>

#include "core/state/cells.h"
#include "core/storage/history_store.h"
#include "models/device_summary.h"

struct AuthSessionState;
class ToastCenter;

// This user's energy history file (HistoryStore::defaultFilePath), opened
// on first use; none without a per-user data folder. When a damaged file
// was set aside, the user is told once, by a toast, where it was kept.
extern const Provider<std::shared_ptr<HistoryStore>> historyStoreProvider;
// The store the cell makes, over `path`, with its one toast.
std::shared_ptr<HistoryStore> openHistoryStore(const QString &path, std::shared_ptr<ToastCenter> toasts);

// Whose rows the history keeps for the signed-in account: the account as a
// hash of its e-mail (the file holds no address), and the hub. None when
// signed out or without a hub.
std::optional<HistoryKey> historyKeyOf(const AuthSessionState &session, const QString &hub);
// The same for the session cell's value: none while it loads.
std::optional<HistoryKey> historyKeyOf(const AsyncValue<AuthSessionState> &session, const QString &hub);
// The account column for an e-mail address.
QString historyAccountOf(const QString &email);

// The line that tells the user a damaged history file was set aside.
QString historyStartedAfreshText(const QString &keptAs);

// Writes the samples of a summary of `hub` to the signed-in account's
// history (the summary feed's every answer). Nothing without a store.
void recordSummary(Ref &ref, const QString &hub, const DeviceSummary &summary);
