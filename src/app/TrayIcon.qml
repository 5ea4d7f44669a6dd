import QtQuick
import Qt.labs.platform as Platform
import Kelvora

// The console in the desktop's tray: its picture says live, hub offline or
// no connection, its tooltip names the hub and its export power, and its
// menu opens, refreshes or quits. Loaded after the first frame, and only
// where the desktop has a tray.
Platform.SystemTrayIcon {
    id: tray
    property DesktopPresence presence: null

    visible: tray.presence !== null
    icon.source: tray.presence ? tray.presence.trayIcon : ""
    tooltip: tray.presence ? tray.presence.trayTooltip : ""
    onActivated: (reason) => {
        if (tray.presence && reason !== Platform.SystemTrayIcon.Context)
            tray.presence.openWindow()
    }
    onVisibleChanged: if (tray.presence) tray.presence.setTrayShown(tray.available && tray.visible)

    menu: Platform.Menu {
        Platform.MenuItem {
            text: "Open"
            onTriggered: tray.presence.openWindow()
        }
        Platform.MenuItem {
            text: "Refresh"
            onTriggered: tray.presence.refresh()
        }
        Platform.MenuSeparator {}
        Platform.MenuItem {
            text: "Quit"
            onTriggered: tray.presence.quit()
        }
    }

    // Where notices go through the tray (Windows).
    property Connections messages: Connections {
        target: tray.presence
        function onTrayMessage(title: string, body: string) {
            tray.showMessage(title, body)
        }
    }
}
