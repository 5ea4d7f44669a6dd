import QtQuick
import Kelvora

// One routed page: the desktop canvas with the route's screen on it. Shell
// children are drawn inside one ShellScreen that survives child changes.
// A focus scope, so the keyboard reaches the screen's own first field.
FocusScope {
    id: page
    property var route: ({})
    readonly property string location: page.route.path ?? ""
    readonly property var shellRoute: Router.shellRoute()

    DesktopCanvas {
        anchors.fill: parent

        RouteLoader {
            id: content
            objectName: "routeContent"
            anchors.fill: parent
            route: page.route.inShell ? page.shellRoute : page.route
        }
        // The shell draws its own; a hub page outside it gets the same bar.
        Loader {
            id: ownBar
            objectName: "pageConnectionBar"
            active: page.route.ownBar === true
            anchors.top: parent.top
            anchors.topMargin: 4
            anchors.horizontalCenter: parent.horizontalCenter
            width: parent.width - 40
            source: ownBar.active ? "qrc:/Kelvora/features/connection/PageConnectionBar.qml" : ""
        }
        // The shell stays; only the section beside its rail follows the route.
        Binding {
            target: content.item
            property: "childRoute"
            value: page.route
            when: page.route.inShell === true && content.item !== null
        }
    }
}
