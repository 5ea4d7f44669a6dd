/*
 * Keeps the console's preferences in memory and mirrors them to the preferences store.
 * Construction starts restore, which lays the stored values over the present ones. Each setter
 * goes through change, which publishes the edited state first and then starts persist. Both
 * background tasks wait for the store to open, and may find the controller gone when they resume.
 */
#include "app/settings_state.h"

#include <QPointer>

#include "core/storage/preferences_store.h"

namespace {

// The levels a stored name can be turned back into. A new level must be added here as well as to
// autonomyLevelName, or its name would be written but not recognized on the next restore.
constexpr AutonomyLevel kAllLevels[] = {AutonomyLevel::AdvisoryOnly,
                                        AutonomyLevel::ConfirmBeforeAction,
                                        AutonomyLevel::FullyAutonomous};

} // namespace

QString autonomyLevelName(AutonomyLevel level)
{
    switch (level) {
    case AutonomyLevel::AdvisoryOnly:
        return QStringLiteral("advisoryOnly");
    case AutonomyLevel::ConfirmBeforeAction:
        return QStringLiteral("confirmBeforeAction");
    case AutonomyLevel::FullyAutonomous:
        return QStringLiteral("fullyAutonomous");
    }
    return {};
}

std::optional<AutonomyLevel> autonomyLevelFromName(const std::optional<QString> &name)
{
    // An empty name is refused before the search because autonomyLevelName returns an empty string
    // for a value outside the enum, which must not count as a level.
    if (!name || name->isEmpty())
        return std::nullopt;
    for (const AutonomyLevel level : kAllLevels) {
        if (autonomyLevelName(level) == *name)
            return level;
    }
    return std::nullopt;
}

SettingsController::SettingsController() : Controller<SettingsState>(SettingsState{})
{
    restore(); // not awaited: the defaults show until it completes
}

template<class Edit>
void SettingsController::change(Edit edit)
{
    // The edit works on a copy, and the copy is set before persist starts, because persist takes
    // its values from state() and would otherwise store the old ones.
    SettingsState next = state();
    edit(next);
    setState(std::move(next));
    persist(); // not awaited
}

void SettingsController::setAutonomyLevel(AutonomyLevel level)
{
    change([level](SettingsState &s) { s.autonomyLevel = level; });
}

void SettingsController::setAiEnabled(bool enabled)
{
    change([enabled](SettingsState &s) { s.aiEnabled = enabled; });
}

void SettingsController::setOfflineMode(bool offline)
{
    change([offline](SettingsState &s) { s.offlineMode = offline; });
}

void SettingsController::setPollingSeconds(int seconds)
{
    change([seconds](SettingsState &s) { s.pollingSeconds = seconds; });
}

void SettingsController::toggleAdvancedMode()
{
    // Flips the value present at the call, so two calls in a row restore the first one.
    change([](SettingsState &s) { s.advancedMode = !s.advancedMode; });
}

void SettingsController::setKeepInTray(bool keep)
{
    change([keep](SettingsState &s) { s.keepInTray = keep; });
}

void SettingsController::setNotifications(bool on)
{
    change([on](SettingsState &s) { s.notifications = on; });
}

QCoro::Task<void> SettingsController::restore()
{
    // The controller can be destroyed while the store opens. The guard turns null then, and it is
    // checked after the wait, before any member is used.
    QPointer<SettingsController> self(this);
    try {
        QCoro::Task<PreferencesStore *> opening = PreferencesStore::instance();
        PreferencesStore *store = co_await std::move(opening);
        if (!self)
            co_return;
        // A stored name that matches no level gives none, just like a missing key, so the present
        // level stays.
        const std::optional<AutonomyLevel> level =
            autonomyLevelFromName(store->getString(QString::fromLatin1(kAutonomyLevelKey)));
        const std::optional<int> pollingSeconds = store->getInt(QString::fromLatin1(kPollingSecondsKey));
        const std::optional<bool> offlineMode = store->getBool(QString::fromLatin1(kOfflineModeKey));
        const std::optional<bool> aiEnabled = store->getBool(QString::fromLatin1(kAiEnabledKey));
        const std::optional<bool> advancedMode = store->getBool(QString::fromLatin1(kAdvancedModeKey));
        const std::optional<bool> keepInTray = store->getBool(QString::fromLatin1(kKeepInTrayKey));
        const std::optional<bool> notifications = store->getBool(QString::fromLatin1(kNotificationsKey));
        // What the store lacks keeps its present value.
        SettingsState next = state();
        next.pollingSeconds = pollingSeconds.value_or(next.pollingSeconds);
        next.offlineMode = offlineMode.value_or(next.offlineMode);
        next.aiEnabled = aiEnabled.value_or(next.aiEnabled);
        next.autonomyLevel = level.value_or(next.autonomyLevel);
        next.advancedMode = advancedMode.value_or(next.advancedMode);
        next.keepInTray = keepInTray.value_or(next.keepInTray);
        next.notifications = notifications.value_or(next.notifications);
        // Set directly, not through change, so values just read are not written back. If only the
        // polling key is stored, with 10, pollingSeconds becomes 10 and the other six fields keep
        // their values.
        setState(std::move(next));
    } catch (...) {
        // Not reported: the present values stay.
    }
}

QCoro::Task<void> SettingsController::persist()
{
    QPointer<SettingsController> self(this);
    try {
        QCoro::Task<PreferencesStore *> opening = PreferencesStore::instance();
        // The store is guarded as well, since it may be gone by the time this task resumes; in
        // that case nothing is written.
        QPointer<PreferencesStore> store = co_await std::move(opening);
        if (!self || !store)
            co_return;
        // All seven enter the store before any write is awaited: one failed
        // write must not keep the others out of the store's next write (or
        // its retry at exit). Each run takes the state at its own moment, so
        // the last of several overlapping runs carries the latest values.
        const SettingsState current = state();
        QCoro::Task<void> writes[] = {
            store->setInt(QString::fromLatin1(kPollingSecondsKey), current.pollingSeconds),
            store->setBool(QString::fromLatin1(kOfflineModeKey), current.offlineMode),
            store->setBool(QString::fromLatin1(kAiEnabledKey), current.aiEnabled),
            store->setString(QString::fromLatin1(kAutonomyLevelKey), autonomyLevelName(current.autonomyLevel)),
            store->setBool(QString::fromLatin1(kAdvancedModeKey), current.advancedMode),
            store->setBool(QString::fromLatin1(kKeepInTrayKey), current.keepInTray),
            store->setBool(QString::fromLatin1(kNotificationsKey), current.notifications),
        };
        // The writes were started when the array was filled; the loop only waits for them in that
        // order. It uses locals alone, so it no longer depends on the controller. The first
        // failure ends the waiting and goes to the handler below.
        for (QCoro::Task<void> &write : writes)
            co_await std::move(write);
    } catch (...) {
        // Not reported: the store retries the write with the next change and at exit.
    }
}

const ControllerProvider<SettingsController> settingsProvider =
    controllerProvider<SettingsController>(KeepAlive);
