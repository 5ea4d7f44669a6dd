import QtQuick
import QtQuick.Controls
import Kelvora

// LIVE / Offline: a dot and a word in cyan while live, grey otherwise.
AbstractButton {
    id: pill
    property real s: Look.scale
    property bool live: false
    property string textObjectName: "livePillText"
    readonly property color tone: pill.live ? AppColors.cyan : AppColors.alpha(AppColors.white, 0.55)

    implicitHeight: 30 * pill.s
    horizontalPadding: 12 * pill.s
    hoverEnabled: true
    Accessible.name: pill.text
    activeFocusOnTab: true
    Keys.onReturnPressed: pill.clicked()
    Keys.onEnterPressed: pill.clicked()
    background: Rectangle {
        radius: height / 2
        color: AppColors.alpha(pill.tone, pill.hovered ? 0.18 : 0.1)
        border.width: pill.activeFocus ? 2 : 1
        border.color: AppColors.alpha(pill.tone, 0.5)
    }
    contentItem: Row {
        spacing: 7 * pill.s
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 8 * pill.s
            height: width
            radius: width / 2
            color: pill.tone
        }
        PlainText {
            objectName: pill.textObjectName
            anchors.verticalCenter: parent.verticalCenter
            text: pill.text
            color: pill.tone
            font.pixelSize: 12 * pill.s
            font.weight: Font.Bold
            font.letterSpacing: 1
        }
    }
}
