import QtQuick
import Kelvora

// A confirmation that something went through: a thumbs-up, a title, a
// message and one button that closes it; without the button
// (`showButton: false`) a click outside or Escape closes it.
ModalDialog {
    id: dialog
    property string message
    property string buttonLabel: "OK"
    property bool showButton: true
    signal confirmed()

    scale_: Look.scale

    Icon {
        anchors.horizontalCenter: parent.horizontalCenter
        name: "thumb_up"
        size: 44 * dialog.scale_
        color: AppColors.cyan
    }
    PlainText {
        objectName: "dialogMessage"
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: dialog.message
        color: AppColors.textSoft
        wrapMode: Text.Wrap
        font.pixelSize: 15 * dialog.scale_
    }
    PillButton {
        objectName: "dialogButton"
        visible: dialog.showButton
        anchors.horizontalCenter: parent.horizontalCenter
        scale_: dialog.scale_
        implicitWidth: 180 * dialog.scale_
        implicitHeight: 46 * dialog.scale_
        text: dialog.buttonLabel
        onClicked: {
            dialog.close()
            dialog.confirmed()
        }
    }
}
