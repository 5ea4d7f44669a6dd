import QtQuick

// Holds the screen of one route. Showing the same location again keeps the
// screen as it is (no flicker, no second fetch, fields and scroll kept);
// another path or other query arguments build the screen anew.
Loader {
    id: loader
    property var route: ({})
    property string shownKey

    focus: true
    // Not before completion: the route is handed over while the page is
    // made, before its anchors give the loader a size, and a screen made
    // at 0×0 lays itself out twice.
    property bool completed: false
    onRouteChanged: if (loader.completed) loader.show()
    Component.onCompleted: { loader.completed = true; loader.show() }
    onLoaded: loader.item.focus = true

    function show() {
        if (!loader.route || !loader.route.qmlUrl)
            return
        // The page for an unknown path takes the path alone.
        const args = loader.route.notFound ? { routePath: loader.route.path } : loader.route.arguments
        // Arguments come from the route table in a fixed key order.
        const key = loader.route.path + JSON.stringify(args)
        if (loader.item && key === loader.shownKey)
            return
        loader.shownKey = key
        loader.setSource(loader.route.qmlUrl, args)
    }
}
