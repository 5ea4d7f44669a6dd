pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Dialogs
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
        if (!FileChoosers.available()) {
            Toasts.show("Could not open the file chooser.")
            return
        }
        if (!chooser.dialog)
            chooser.dialog = dialogComponent.createObject(chooser)
        if (chooser.suggestedFile.toString() !== "")
            chooser.dialog.selectedFile = chooser.suggestedFile
        chooser.dialog.open()
    }

    property FileDialog dialog: null

    Component {
        id: dialogComponent
        FileDialog {
            id: dialog
            title: chooser.title
            fileMode: FileDialog.SaveFile
            defaultSuffix: chooser.defaultSuffix
            nameFilters: [chooser.nameFilter]
            onAccepted: chooser.accepted(dialog.selectedFile)
        }
    }
}
