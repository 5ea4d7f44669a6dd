import QtQuick
import Kelvora

// A modal question: title, message, and "Cancel" and the action at the
// right; Esc cancels. `confirmed` is sent when the action is chosen.
ModalDialog {
    id: ask
    property string message
    property string confirmLabel
    property string cancelLabel: "Cancel"
    signal confirmed()

    PlainText {
        objectName: "confirmMessage"
        width: parent.width
        text: ask.message
        color: AppColors.textSoft
        wrapMode: Text.Wrap
        font.pixelSize: 14.5 * ask.s
        lineHeight: 1.2
    }
    Row {
        x: parent.width - width
        spacing: 18 * ask.s
        LinkButton {
            id: cancel
            objectName: "confirmCancel"
            s: ask.s
            fontSize: 15 * ask.s
            tone: AppColors.textSoft
            text: ask.cancelLabel
            onClicked: ask.close()
        }
        LinkButton {
            objectName: "confirmAccept"
            s: ask.s
            fontSize: 15 * ask.s
            tone: AppColors.failure
            text: ask.confirmLabel
            onClicked: {
                ask.close()
                ask.confirmed()
            }
        }
    }
    onOpened: cancel.forceActiveFocus()
}
