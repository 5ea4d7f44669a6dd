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
    minimumWidth: 720
    minimumHeight: 560
    visible: true
    title: "Kelvora Desktop"
    color: AppColors.background

    Material.theme: Material.Dark
    Material.accent: AppColors.themePrimary
    Material.primary: AppColors.seed

    onWidthChanged: Look.windowWidth = width
    Component.onCompleted: {
        Look.windowWidth = width
        pages.resetTo(Router.location)
    }

    Connections {
        target: Router
        function onNavigated(action, location) {
            switch (action) {
            case Router.ResetTo: pages.resetTo(location); break
            case Router.ShellChild: pages.showShellChild(location); break
            case Router.Push: pages.pushLocation(location); break
            case Router.Pop: pages.pop(); break
            }
        }
    }

    Component {
        id: routedPage
        RoutedPage {}
    }

    StackView {
        id: pages
        objectName: "pageStack"
        anchors.fill: parent
        // Keyboard focus goes down to the current page's own first field.
        focus: true

        function pageFor(location) {
            return routedPage.createObject(null, { route: Router.routeFor(location) })
        }
        function resetTo(location) {
            clear(StackView.Immediate)
            push(pageFor(location), {}, StackView.Immediate)
        }
        function pushLocation(location) {
            push(pageFor(location))
        }
        function showShellChild(location) {
            if (depth > 1)
                pop(get(0))
            get(0).route = Router.routeFor(location)
        }
    }

    ToastHost {
        objectName: "toastHost"
        anchors.fill: parent
    }
}
