import QtQuick
import Kelvora

// The bar of a narrow account page: a back chevron on the left, the title
// centred in cyan and, optionally, a hairline along the bottom.
Item {
    id: bar
    property real s: Look.scale
    property string title
    property real letterSpacing: 0
    property bool rule: false
    property string backObjectName: "backButton"
    signal back()

    implicitHeight: 60 * bar.s

    BackButton {
        objectName: bar.backObjectName
        anchors.left: parent.left
        anchors.leftMargin: 8 * bar.s
        anchors.verticalCenter: parent.verticalCenter
        s: bar.s
        iconName: "chevron_left"
        iconSize: 26 * bar.s
        onClicked: bar.back()
    }
    PlainText {
        anchors.centerIn: parent
        text: bar.title
        color: AppColors.cyan
        font.pixelSize: 20 * bar.s
        font.weight: Font.Bold
        font.letterSpacing: bar.letterSpacing
    }
    Rectangle {
        visible: bar.rule
        anchors.bottom: parent.bottom
        width: bar.width
        height: 1
        color: AppColors.alpha(AppColors.white, 0.08)
    }
}
