pragma ComponentBehavior: Bound
import QtQuick
import Kelvora

// A "save as" chooser, made the first time it opens (most sessions never
// export). Where no chooser can be opened the user is told, and nothing else
// happens.
Item {
    id: chooser
    property string title
    property string defaultSuffix
    property string nameFilter         // "CSV files (*.csv)"
    property url suggestedFile         // where the chooser starts, if set

    signal accepted(url file)

    function open() {
        if (!FileChoosers.available() || !chooser.makeDialog()) {
            Toasts.show("Could not open the file chooser.")
            return
        }
        if (String(chooser.suggestedFile) !== "")
            chooser.dialog.selectedFile = chooser.suggestedFile
        chooser.dialog.open()
    }

    property QtObject dialog: null

    function makeDialog() {
        if (chooser.dialog)
            return true
        const component = Qt.createComponent(Qt.resolvedUrl("SaveFileDialog.qml"))
        if (component.status !== Component.Ready) {
            console.warn("file chooser:", component.errorString())
            return false
        }
        const made = component.createObject(chooser)
        if (!made)
            return false
        made.title = Qt.binding(() => chooser.title)
        made.defaultSuffix = Qt.binding(() => chooser.defaultSuffix)
        made.nameFilters = Qt.binding(() => [chooser.nameFilter])
        made.accepted.connect(() => chooser.accepted(made.selectedFile))
        chooser.dialog = made
        return true
    }
}
