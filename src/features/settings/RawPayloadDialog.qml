import QtQuick
import QtQuick.Controls
import Kelvora

// The latest summary as the server sent it: indented JSON the user can
// select and copy, plain text only (it is outside data).
ModalDialog {
    id: raw
    property string payload
    property string copyLabel: "Copy"
    property string closeLabel: "Close"
    signal copyRequested(string text)

    width: Math.min(640 * raw.s, (parent ? parent.width : 640) - 48)

    ScrollView {
        id: scroller
        objectName: "rawPayloadScroll"
        width: parent.width
        height: Math.min(payloadText.implicitHeight + 16, (raw.parent ? raw.parent.height : 600) * 0.6)
        clip: true
        TextArea {
            id: payloadText
            objectName: "rawPayloadText"
            text: raw.payload
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: true
            selectByKeyboard: true
            wrapMode: TextEdit.WrapAnywhere
            color: AppColors.textSoft
            selectionColor: AppColors.cyanOpacity(0.4)
            font.family: "monospace"
            font.pixelSize: 12.5 * raw.s
            background: null
        }
    }
    Row {
        anchors.right: parent.right
        spacing: 8 * raw.s
        LinkButton {
            objectName: "rawPayloadCopy"
            s: raw.s
            fontSize: 15 * raw.s
            text: raw.copyLabel
            onClicked: raw.copyRequested(raw.payload)
        }
        LinkButton {
            id: close
            objectName: "rawPayloadClose"
            s: raw.s
            fontSize: 15 * raw.s
            text: raw.closeLabel
            onClicked: raw.close()
        }
    }
    onOpened: close.forceActiveFocus()
}
