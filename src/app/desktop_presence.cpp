/*
 * Joins the hub summary, fetch health, selected hub, settings and command outcomes into the tray's
 * look and the desktop notices. The watchers store what they receive in members and, except for
 * command outcomes, call rebuild(), which works the tray out again from those members; a 30 s
 * timer does the same. Notices wait for start(), and tell() drops those that the settings turn off
 * or the window already shows.
 */
#include "app/desktop_presence.h"

#include "app/app_router.h"
#include "app/device_state.h"
#include "app/providers/control_providers.h"
#include "app/providers/dashboard_providers.h"
#include "app/providers/feed_health.h"
#include "app/settings_state.h"
#include "app/window_placement.h"
#include "core/network/access_refused.h"

#include <QGuiApplication>
#ifdef Q_OS_LINUX
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#endif

namespace {

// Pages that show the hub's offline line over its figures.
bool showsHubState(const QString &location)
{
    static const QStringList pages{QStringLiteral("/home"), QStringLiteral("/devices"), QStringLiteral("/control"),
                                   QStringLiteral("/rewards")};
    return pages.contains(location);
}

bool showsCommand(const QString &location)
{
    return location == QLatin1String("/control");
}

} // namespace

DesktopPresence::DesktopPresence(QQuickWindow *window, AppRouter *router, QObject *parent)
    : ScreenModel(parent), m_window(window), m_router(router)
{
    connect(&m_notifier, &DesktopNotifier::trayMessageWanted, this, &DesktopPresence::trayMessage);
    // The offline rule runs on the clock too: the same summary over and
    // over turns into "offline for five minutes" without changing.
    m_tick.setInterval(std::chrono::seconds(30));
    m_tick.setTimerType(Qt::VeryCoarseTimer);
    connect(&m_tick, &QTimer::timeout, this, &DesktopPresence::rebuild);

    watchHubSummary(FeedKeep::KeepLast, [this](std::optional<DeviceSummary> summary, const SummaryFeedValue &) {
        m_summary = std::move(summary);
        rebuild();
    });
    // The connection bar's own reading, so the tray never says lost while the bar does not.
    watch(summaryHealthProvider, [this](const FeedHealth &health) {
        m_fetchFailing = health.failing();
        rebuild();
    });
    watch(selectedDeviceIdProvider, [this](const std::optional<QString> &id) {
        m_hub = id.value_or(QString()).trimmed();
        rebuild();
    });
    watch(settingsProvider, [this](const SettingsState &settings) {
        m_keepInTray = settings.keepInTray;
        m_notificationsOn = settings.notifications;
        rebuild();
    });
    watch(commandOutcomeProvider, [this](const std::optional<CommandOutcome> &outcome) {
        // Takes an outcome once: after serial 3, another 3 is dropped and 4 goes through. The
        // serial is kept even before start(), so an outcome from that time is not told later.
        if (!outcome || outcome->serial <= m_commandSerial)
            return;
        m_commandSerial = outcome->serial;
        if (m_started)
            tell(desktop_notices::commandNotice(outcome->hub, outcome->applied), showsCommand);
    });
}

void DesktopPresence::start()
{
    if (m_started)
        return;
    m_started = true;
    m_trayAvailable = desktopHasTray();
    m_tick.start();
    rebuild();
    // rebuild() signals only when the state, tooltip or hiding changed; a newly found tray alone
    // changes none of them, yet trayAvailable has to be read again.
    emit trayChanged();
}

bool DesktopPresence::desktopHasTray()
{
#if defined(Q_OS_LINUX)
    // As Qt asks before it makes a StatusNotifierItem.
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The watcher service can be registered with no host to draw icons, so both are asked; a
    // failed property read gives an invalid variant, which toBool() turns into false.
    if (!bus.isConnected() || !bus.interface()
        || !bus.interface()->isServiceRegistered(QStringLiteral("org.kde.StatusNotifierWatcher")))
        return false;
    QDBusInterface watcher(QStringLiteral("org.kde.StatusNotifierWatcher"), QStringLiteral("/StatusNotifierWatcher"),
                           QStringLiteral("org.kde.StatusNotifierWatcher"), bus);
    return watcher.property("IsStatusNotifierHostRegistered").toBool();
#elif defined(Q_OS_WIN)
    return true;
#else
    return false;
#endif
}

QString DesktopPresence::trayIcon() const
{
    using desktop_notices::TrayState;
    // Idle has no picture of its own and shares the live one; the tooltip tells them apart.
    switch (m_state) {
    case TrayState::HubOffline:
        return QStringLiteral("qrc:/Kelvora/app/tray/tray_offline.png");
    case TrayState::NoConnection:
        return QStringLiteral("qrc:/Kelvora/app/tray/tray_no_connection.png");
    case TrayState::Idle:
    case TrayState::Live:
        break;
    }
    return QStringLiteral("qrc:/Kelvora/app/tray/tray_live.png");
}

void DesktopPresence::openWindow()
{
    window_placement::bringToFront(m_window);
}

void DesktopPresence::refresh()
{
    if (Scope *cells = scope())
        refetchHubFeeds(*cells);
}

void DesktopPresence::quit()
{
    QCoreApplication::quit();
}

void DesktopPresence::setTrayShown(bool shown)
{
    if (m_trayShown == shown)
        return;
    m_trayShown = shown;
    // hidesOnClose() depends on this flag, so losing the icon makes closing the last window quit
    // again.
    rebuild();
}

void DesktopPresence::rebuild()
{
    // One clock reading for all three calls, so state, tooltip and notice agree at the edge of a
    // time limit.
    const QDateTime now = QDateTime::currentDateTime();
    const desktop_notices::TrayState state =
        desktop_notices::trayState(m_summary, m_fetchFailing, now);
    const QString tooltip = desktop_notices::trayTooltip(m_hub, m_summary, state, now);
    // observe() uses up the first look and each change it reports, so it is held back until
    // start() and until there is both a hub id and a summary.
    if (m_started && m_summary && !m_hub.isEmpty()) {
        if (const auto notice = desktop_notices::observe(m_watch, m_hub, *m_summary, now))
            tell(*notice, showsHubState);
    }
    const bool hides = hidesOnClose();
    if (state != m_state || tooltip != m_tooltip || hides != m_hides) {
        m_state = state;
        m_tooltip = tooltip;
        m_hides = hides;
        // Closing hides the window only where there is a tray to bring it back.
        QGuiApplication::setQuitOnLastWindowClosed(!hides);
        emit trayChanged();
    }
}

bool DesktopPresence::windowShows(bool shownOn(const QString &location)) const
{
    // A visible window behind others is not active and does not count. With the window or router
    // gone the answer is false, so the notice goes out.
    return m_window && m_window->isVisible() && m_window->isActive() && m_router && shownOn(m_router->location());
}

void DesktopPresence::tell(const desktop_notices::Notice &notice, bool shownOn(const QString &location))
{
    // A notice dropped here is not kept: m_watch or m_commandSerial has already moved on, so it
    // does not come up later.
    if (!m_notificationsOn || windowShows(shownOn))
        return;
    m_notifier.show(notice);
}
