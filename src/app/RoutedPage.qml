import QtQuick
import Kelvora

// One routed page: the desktop canvas with the route's screen on it. Shell
// children are drawn inside one ShellScreen that survives child changes.
// A focus scope, so the keyboard reaches the screen's own first field.
FocusScope {
    id: page
    property var route: ({})
    readonly property string location: route.path ?? ""

    DesktopCanvas {
        anchors.fill: parent

        Loader {
            id: content
            objectName: "routeContent"
            anchors.fill: parent
            focus: true
            Component.onCompleted: page.load()
            onLoaded: item.focus = true
        }
    }

    onRouteChanged: load()

    function load() {
        if (!route || !route.qmlUrl)
            return
        if (route.inShell) {
            if (content.item && content.item.objectName === "shellScreen") {
                content.item.childRoute = route
                return
            }
            content.setSource("qrc:/Kelvora/features/shell/ShellScreen.qml", { childRoute: route })
        } else {
            content.setSource(route.qmlUrl, route.pending ? { routePath: route.path } : route.arguments)
        }
    }
}
