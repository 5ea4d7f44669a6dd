import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvora

// The root view: one window whose pages mirror the router's stack, each page
// drawn over the desktop canvas.
ApplicationWindow {
    id: window
    objectName: "rootWindow"
    width: 1280
    height: 820
    // Narrow enough that the scale (width / 390 within 0.85..1.2) can go below its top.
    minimumWidth: 360
    minimumHeight: 560
    visible: true
    title: "Kelvora Desktop"
    color: AppColors.background

    Material.theme: Material.Dark
    Material.accent: AppColors.themePrimary
    Material.primary: AppColors.seed

    // The console outside its window (DesktopPresence), handed over by the
    // program after the first frame; none in tests.
    property DesktopPresence presence: null

    onClosing: (close) => {
        if (window.presence && window.presence.hidesOnClose) {
            close.accepted = false
            window.hide()
        }
    }

    onWidthChanged: Look.windowWidth = width
    Component.onCompleted: {
        Look.windowWidth = width
        pages.goTo(Router.location)
    }

    Connections {
        target: Router
        function onNavigated(action, location) {
            switch (action) {
            case Router.ResetTo:
            case Router.ShellChild: pages.goTo(location); break
            case Router.Push: pages.pushLocation(location); break
            case Router.Pop: pages.pop(); break
            }
        }
    }

    Component {
        id: routedPage
        RoutedPage {}
    }

    // Pages are made by the stack from a component, so the stack destroys
    // each page (its model, subscriptions and feeds with it) as it leaves.
    StackView {
        id: pages
        objectName: "pageStack"
        anchors.fill: parent
        // Keyboard focus goes down to the current page's own first field.
        focus: true

        // The bottom page stays when it shows the same path or both paths are
        // console sections; it is then only handed the new route.
        function keepsBottomFor(route) {
            if (pages.depth === 0)
                return false
            const bottom = pages.get(0).route
            return bottom.path === route.path || (bottom.inShell && route.inShell)
        }
        function goTo(location) {
            const route = Router.routeFor(location)
            if (pages.keepsBottomFor(route)) {
                if (pages.depth > 1)
                    pages.pop(pages.get(0))
                pages.get(0).route = route
                return
            }
            pages.clear(StackView.Immediate)
            pages.push(routedPage, { route: route }, StackView.Immediate)
        }
        function pushLocation(location) {
            pages.push(routedPage, { route: Router.routeFor(location) })
        }
    }

    ToastHost {
        objectName: "toastHost"
        anchors.fill: parent
    }

    // By URL, not by type: the tray's module (and the widgets library under
    // it) loads only now, never on the way to the first frame.
    Loader {
        objectName: "trayLoader"
        active: window.presence !== null && window.presence.trayAvailable
        source: Qt.resolvedUrl("TrayIcon.qml")
        onLoaded: item.presence = window.presence
    }
}
