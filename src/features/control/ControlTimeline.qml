pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Kelvora

// The last action the hub reported, and how long ago.
AbstractButton {
    id: timeline
    required property ControlModel controlModel
    property real s: Look.scale
    objectName: "timeline"
    implicitHeight: 52 * timeline.s
    hoverEnabled: true
    focusPolicy: Qt.NoFocus
    Accessible.name: timeline.controlModel.view.timelineTitle
    background: GlassCard {
        radius: 16 * timeline.s
        padding: 0
        tint: timeline.down ? AppColors.alpha(AppColors.white, 0.1)
                            : timeline.hovered ? AppColors.alpha(AppColors.white, 0.07) : AppColors.glass
    }
    Item {
        anchors.fill: timeline
        Icon {
            id: historyIcon
            anchors.left: parent.left
            anchors.leftMargin: 14 * timeline.s
            anchors.verticalCenter: parent.verticalCenter
            name: "history"
            size: 20 * timeline.s
            color: AppColors.cyan
        }
        PlainText {
            objectName: "timelineTitle"
            anchors.left: historyIcon.right
            anchors.leftMargin: 10 * timeline.s
            anchors.right: timelineAge.left
            anchors.rightMargin: 10 * timeline.s
            anchors.verticalCenter: parent.verticalCenter
            text: timeline.controlModel.view.timelineTitle
            color: AppColors.white
            elide: Text.ElideRight
            font.pixelSize: 14 * timeline.s
            font.weight: Font.DemiBold
        }
        PlainText {
            id: timelineAge
            objectName: "timelineAge"
            anchors.right: chevron.left
            anchors.rightMargin: 6 * timeline.s
            anchors.verticalCenter: parent.verticalCenter
            text: timeline.controlModel.view.timelineAge
            color: AppColors.textDim
            font.pixelSize: 13 * timeline.s
        }
        Icon {
            id: chevron
            anchors.right: parent.right
            anchors.rightMargin: 12 * timeline.s
            anchors.verticalCenter: parent.verticalCenter
            name: "chevron_right"
            size: 20 * timeline.s
            opacity: 0.7
        }
    }
}
