import QtQuick
import QtQuick.Dialogs

// SaveFileChooser's dialog, made by URL: Qt Quick Dialogs and the libraries
// under it load when a user first saves a file, not with every page that
// offers it.
FileDialog {
    fileMode: FileDialog.SaveFile
}
