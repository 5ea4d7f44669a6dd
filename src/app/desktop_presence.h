#pragma once

#include "app/desktop_notices.h"
#include "app/desktop_notifier.h"
#include "features/common/screen_model.h"

#include <QPointer>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

class AppRouter;

// The console outside its window: the tray icon's picture, tooltip and menu
// actions, whether closing the window hides it in the tray, and the desktop
// notifications for what the owner must not miss while the window is
// hidden or behind others. One for the program, made by main, which hands
// it to the root window as `presence` once it has started.
class DesktopPresence : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("One for the program, made by main")
    Q_PROPERTY(bool trayAvailable READ trayAvailable NOTIFY trayChanged)
    Q_PROPERTY(QString trayIcon READ trayIcon NOTIFY trayChanged)
    Q_PROPERTY(QString trayTooltip READ trayTooltip NOTIFY trayChanged)
    Q_PROPERTY(bool hidesOnClose READ hidesOnClose NOTIFY trayChanged)

public:
    DesktopPresence(QQuickWindow *window, AppRouter *router, QObject *parent = nullptr);

    // After the first frame: asks the desktop for a tray and starts telling.
    void start();

    bool trayAvailable() const { return m_trayAvailable; }
    QString trayIcon() const;
    QString trayTooltip() const { return m_tooltip; }
    bool hidesOnClose() const { return m_trayAvailable && m_trayShown && m_keepInTray; }

    // The tray's menu.
    Q_INVOKABLE void openWindow();
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void quit();
    // The tray icon tells whether the desktop took it.
    Q_INVOKABLE void setTrayShown(bool shown);

    // Whether a tray exists on this desktop: on Linux a StatusNotifier host.
    static bool desktopHasTray();

signals:
    void trayChanged();
    // A notice for the tray icon to show (where notices go through the tray).
    void trayMessage(const QString &title, const QString &body);

private:
    void rebuild();
    void tell(const desktop_notices::Notice &notice, bool shownOn(const QString &location));
    bool windowShows(bool shownOn(const QString &location)) const;

    QPointer<QQuickWindow> m_window;
    QPointer<AppRouter> m_router;
    DesktopNotifier m_notifier;
    QTimer m_tick;
    bool m_started = false;
    bool m_trayAvailable = false;
    bool m_trayShown = false;
    bool m_keepInTray = false;
    bool m_notificationsOn = true;
    QString m_hub;
    std::optional<DeviceSummary> m_summary;
    bool m_fetchFailing = false;
    desktop_notices::TrayState m_state = desktop_notices::TrayState::Idle;
    QString m_tooltip = QStringLiteral("Kelvora Desktop");
    bool m_hides = false;
    desktop_notices::HubWatch m_watch;
    quint64 m_commandSerial = 0;
};
