#pragma once

#include <optional>

#include <QString>

#include "core/state/cells.h"

// How far the AI may act on its own; the order is the index.
enum class AutonomyLevel { AdvisoryOnly, ConfirmBeforeAction, FullyAutonomous };

// The stored form: "advisoryOnly", "confirmBeforeAction", "fullyAutonomous".
QString autonomyLevelName(AutonomyLevel level);
// The first level whose name equals `name` (case-sensitive); none for an
// absent, empty or unknown name.
std::optional<AutonomyLevel> autonomyLevelFromName(const std::optional<QString> &name);

// The console's local preferences. They change nothing outside the settings
// screen (the summary feeds keep their own fixed pauses).
struct SettingsState
{
    int pollingSeconds = 3;
    bool offlineMode = false;
    bool aiEnabled = true;
    AutonomyLevel autonomyLevel = AutonomyLevel::ConfirmBeforeAction;
    bool advancedMode = false;
    // Closing the window hides it in the tray (where there is one) and the
    // feeds go on; only Quit ends the program.
    bool keepInTray = false;
    bool notifications = true;

    friend bool operator==(const SettingsState &, const SettingsState &) = default;
};

// Holds the preferences and keeps them in the preferences store. Starts at
// the defaults and restores the stored values in the background; every
// setter notifies at once and then rewrites all seven keys in the background.
// Store failures are swallowed: a failed restore keeps the present values, a
// failed write leaves the stored copy stale.
class SettingsController : public Controller<SettingsState>
{
    Q_OBJECT
public:
    SettingsController();

    void setAutonomyLevel(AutonomyLevel level);
    void setAiEnabled(bool enabled);
    void setOfflineMode(bool offline);
    void setPollingSeconds(int seconds);
    void toggleAdvancedMode();
    void setKeepInTray(bool keep);
    void setNotifications(bool on);

    static constexpr auto kPollingSecondsKey = "kv_desktop_polling_seconds";
    static constexpr auto kOfflineModeKey = "kv_desktop_offline_mode";
    static constexpr auto kAiEnabledKey = "kv_desktop_ai_enabled";
    static constexpr auto kAutonomyLevelKey = "kv_desktop_autonomy_level";
    static constexpr auto kAdvancedModeKey = "kv_desktop_advanced_mode";
    static constexpr auto kKeepInTrayKey = "kv_desktop_keep_in_tray";
    static constexpr auto kNotificationsKey = "kv_desktop_notifications";

private:
    // One named edit of the present state, shown at once and then stored.
    template<class Edit> void change(Edit edit);
    QCoro::Task<void> restore();
    QCoro::Task<void> persist();
};

// Created on first use and kept for the rest of the run.
extern const ControllerProvider<SettingsController> settingsProvider;
