import QtQuick
import Kelvora

// A modal note: title, message and an "OK" at the right that closes it.
ModalDialog {
    id: note
    property string message
    property string okLabel: "OK"

    PlainText {
        objectName: "dialogMessage"
        width: parent.width
        text: note.message
        color: AppColors.textSoft
        wrapMode: Text.Wrap
        font.pixelSize: 14.5 * note.s
        lineHeight: 1.2
    }
    LinkButton {
        id: ok
        objectName: "dialogOk"
        x: parent.width - ok.width
        s: note.s
        fontSize: 15 * note.s
        text: note.okLabel
        onClicked: note.close()
    }
    onOpened: ok.forceActiveFocus()
}
