import QtQuick
import QtQuick.Controls
import Kelvora

// A secondary action: cyan label in a cyan-rimmed pill, no fill until
// hovered or pressed.
AbstractButton {
    id: outlined
    property real s: Look.scale
    // Optional: an icon of ui/icons before the label.
    property string iconName

    implicitHeight: 44 * outlined.s
    hoverEnabled: true
    Accessible.name: outlined.text
    focusPolicy: Qt.StrongFocus
    Keys.onReturnPressed: outlined.clicked()
    Keys.onEnterPressed: outlined.clicked()
    background: Rectangle {
        radius: outlined.height / 2
        color: outlined.down ? AppColors.cyanOpacity(0.18)
                             : outlined.hovered ? AppColors.cyanOpacity(0.1) : "transparent"
        border.width: outlined.activeFocus ? 2 : 1.2
        border.color: AppColors.cyanOpacity(0.8)
    }
    // The row's own size, not childrenRect: a centred child's rect follows
    // the item's size, which would follow it back.
    contentItem: Item {
        implicitWidth: children[0].implicitWidth
        implicitHeight: children[0].implicitHeight
        Row {
            anchors.centerIn: parent
            spacing: 8 * outlined.s
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                visible: outlined.iconName.length > 0
                name: outlined.iconName
                size: 18 * outlined.s
                color: AppColors.cyan
            }
            PlainText {
                anchors.verticalCenter: parent.verticalCenter
                text: outlined.text
                color: AppColors.cyan
                font.pixelSize: 15 * outlined.s
                font.weight: Font.DemiBold
                font.letterSpacing: 0.5
            }
        }
    }
}
