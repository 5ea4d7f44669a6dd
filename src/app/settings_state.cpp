#include "app/settings_state.h"

#include <QPointer>

#include "core/storage/preferences_store.h"

namespace {

constexpr AutonomyLevel kAllLevels[] = {AutonomyLevel::advisoryOnly,
                                        AutonomyLevel::confirmBeforeAction,
                                        AutonomyLevel::fullyAutonomous};

} // namespace

QString autonomyLevelName(AutonomyLevel level)
{
    switch (level) {
    case AutonomyLevel::advisoryOnly:
        return QStringLiteral("advisoryOnly");
    case AutonomyLevel::confirmBeforeAction:
        return QStringLiteral("confirmBeforeAction");
    case AutonomyLevel::fullyAutonomous:
        return QStringLiteral("fullyAutonomous");
    }
    return {};
}

std::optional<AutonomyLevel> autonomyLevelFromName(const std::optional<QString> &name)
{
    if (!name || name->isEmpty())
        return std::nullopt;
    for (const AutonomyLevel level : kAllLevels) {
        if (autonomyLevelName(level) == *name)
            return level;
    }
    return std::nullopt;
}

SettingsState SettingsState::copyWith(std::optional<int> pollingSeconds,
                                      std::optional<bool> offlineMode,
                                      std::optional<bool> aiEnabled,
                                      std::optional<AutonomyLevel> autonomyLevel,
                                      std::optional<bool> advancedMode) const
{
    SettingsState next = *this;
    next.pollingSeconds = pollingSeconds.value_or(this->pollingSeconds);
    next.offlineMode = offlineMode.value_or(this->offlineMode);
    next.aiEnabled = aiEnabled.value_or(this->aiEnabled);
    next.autonomyLevel = autonomyLevel.value_or(this->autonomyLevel);
    next.advancedMode = advancedMode.value_or(this->advancedMode);
    return next;
}

SettingsController::SettingsController() : Controller<SettingsState>(SettingsState{})
{
    restore(); // not awaited: the defaults show until it completes
}

void SettingsController::setAutonomyLevel(AutonomyLevel level)
{
    change(state().copyWith(std::nullopt, std::nullopt, std::nullopt, level));
}

void SettingsController::setAiEnabled(bool enabled)
{
    change(state().copyWith(std::nullopt, std::nullopt, enabled));
}

void SettingsController::setOfflineMode(bool offline)
{
    change(state().copyWith(std::nullopt, offline));
}

void SettingsController::setPollingSeconds(int seconds)
{
    change(state().copyWith(seconds));
}

void SettingsController::toggleAdvancedMode()
{
    change(state().copyWith(std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                            !state().advancedMode));
}

void SettingsController::change(SettingsState next)
{
    setState(std::move(next));
    persist(); // not awaited
}

QCoro::Task<void> SettingsController::restore()
{
    QPointer<SettingsController> self(this);
    try {
        QCoro::Task<PreferencesStore *> opening = PreferencesStore::instance();
        PreferencesStore *store = co_await std::move(opening);
        if (!self)
            co_return;
        const std::optional<AutonomyLevel> level =
            autonomyLevelFromName(store->getString(QString::fromLatin1(kAutonomyLevelKey)));
        const std::optional<int> pollingSeconds = store->getInt(QString::fromLatin1(kPollingSecondsKey));
        const std::optional<bool> offlineMode = store->getBool(QString::fromLatin1(kOfflineModeKey));
        const std::optional<bool> aiEnabled = store->getBool(QString::fromLatin1(kAiEnabledKey));
        const std::optional<bool> advancedMode = store->getBool(QString::fromLatin1(kAdvancedModeKey));
        setState(state().copyWith(pollingSeconds, offlineMode, aiEnabled, level, advancedMode));
    } catch (...) {
        // Not reported: the present values stay.
    }
}

QCoro::Task<void> SettingsController::persist()
{
    QPointer<SettingsController> self(this);
    try {
        QCoro::Task<PreferencesStore *> opening = PreferencesStore::instance();
        QPointer<PreferencesStore> store = co_await std::move(opening);
        if (!self || !store)
            co_return;
        // All five enter the store before any write is awaited: one failed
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
        };
        for (QCoro::Task<void> &write : writes)
            co_await std::move(write);
    } catch (...) {
        // Not reported: the store retries the write with the next change and at exit.
    }
}

const ControllerProvider<SettingsController> settingsProvider =
    controllerProvider<SettingsController>(KeepAlive);
