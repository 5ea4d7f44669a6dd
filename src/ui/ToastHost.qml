import QtQuick
import Kelvora

// Shows each toast at the bottom of the window for four seconds.
Item {
    id: host
    enabled: false

    Connections {
        target: Toasts
        function onShown(text) {
            label.text = text
            toast.opacity = 1
            hideTimer.restart()
        }
    }
    Timer {
        id: hideTimer
        interval: Toasts.durationMs
        onTriggered: toast.opacity = 0
    }
    Rectangle {
        id: toast
        objectName: "toast"
        opacity: 0
        visible: opacity > 0
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 28
        width: Math.min(label.implicitWidth + 40, host.width - 48)
        height: label.implicitHeight + 24
        radius: 14
        color: Qt.rgba(0.06, 0.10, 0.16, 0.94)
        border.color: AppColors.cyanOpacity(0.35)
        Behavior on opacity { NumberAnimation { duration: 180 } }
        PlainText {
            id: label
            objectName: "toastText"
            anchors.centerIn: parent
            width: Math.min(implicitWidth, host.width - 88)
            wrapMode: Text.Wrap
            color: "white"
            font.pixelSize: 14
        }
    }
}
