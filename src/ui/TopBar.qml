import QtQuick
import QtQuick.Controls
import Kelvora

// Back arrow on the left and the "KELVORA" lettering in the middle.
Item {
    id: bar
    property real scale_: 1
    property bool showBack: true
    signal backClicked()

    implicitHeight: 56 * scale_

    ToolButton {
        id: back
        objectName: "topBarBack"
        visible: bar.showBack
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        width: 44 * bar.scale_
        height: width
        onClicked: bar.backClicked()
        ToolTip.visible: hovered
        ToolTip.text: "Back"
        contentItem: Icon { name: "arrow_back"; size: 22 * bar.scale_ }
    }
    PlainText {
        anchors.centerIn: parent
        text: "KELVORA"
        color: AppColors.cyan
        font.pixelSize: 18 * bar.scale_
        font.weight: Font.Black
        font.letterSpacing: 4 * bar.scale_
    }
    Shortcut {
        sequences: [StandardKey.Back, "Alt+Left"]
        enabled: bar.showBack && bar.visible
        onActivated: bar.backClicked()
    }
}
