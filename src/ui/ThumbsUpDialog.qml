import QtQuick
import Kelvora

// A confirmation that something went through: a thumbs-up, a heading, a
// message and one button that closes it; without the button
// (`showButton: false`) a click outside or Escape closes it. With `popIn`,
// the thumbs-up starts at three quarters of its size and, 80 ms after
// opening, grows to full size over 220 ms with a slight overshoot.
ModalDialog {
    id: dialog
    property string heading
    property string message
    property string buttonLabel: "OK"
    property bool showButton: true
    property bool popIn: false
    // Shown at full size; goes true once per opening.
    property bool shown: !dialog.popIn
    readonly property bool animating: popTimer.running || grow.running
    signal confirmed()

    s: Look.scale

    onOpened: popTimer.restart()
    onClosed: {
        popTimer.stop()
        dialog.shown = !dialog.popIn
    }

    Timer {
        id: popTimer
        interval: 80
        onTriggered: dialog.shown = true
    }

    Icon {
        objectName: "dialogThumb"
        anchors.horizontalCenter: parent.horizontalCenter
        name: "thumb_up"
        size: 56 * dialog.s
        color: AppColors.cyan
        scale: dialog.shown ? 1 : 0.75
        Behavior on scale {
            NumberAnimation { id: grow; duration: 220; easing.type: Easing.OutBack }
        }
    }
    PlainText {
        objectName: "dialogHeading"
        visible: dialog.heading.length > 0
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: dialog.heading
        color: AppColors.white
        wrapMode: Text.Wrap
        font.pixelSize: 18 * dialog.s
        font.weight: Font.Bold
    }
    PlainText {
        objectName: "dialogMessage"
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: dialog.message
        color: AppColors.textSoft
        wrapMode: Text.Wrap
        font.pixelSize: 15 * dialog.s
    }
    PillButton {
        objectName: "dialogButton"
        visible: dialog.showButton
        width: parent.width
        s: dialog.s
        implicitHeight: 46 * dialog.s
        text: dialog.buttonLabel
        onClicked: {
            dialog.close()
            dialog.confirmed()
        }
    }
}
