pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Kelvora

// A label on its own line, and under it at the right a pill and a chevron.
AbstractButton {
    id: stacked
    property string label
    property string pillText
    property color pillTone
    property string pillObjectName
    property real s: Look.scale
    implicitHeight: stackedColumn.implicitHeight + 16 * stacked.s
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Keys.onReturnPressed: stacked.clicked()
    Keys.onEnterPressed: stacked.clicked()
    background: HoverFocusBackground {
        radius: 10 * stacked.s
        hovered: stacked.hovered
        focused: stacked.activeFocus
    }
    Column {
        id: stackedColumn
        anchors.fill: parent
        anchors.topMargin: 8 * stacked.s
        anchors.rightMargin: 8 * stacked.s
        spacing: 8 * stacked.s
        PlainText {
            width: stackedColumn.width
            leftPadding: 8 * stacked.s
            text: stacked.label
            color: AppColors.textSoft
            font.pixelSize: 15 * stacked.s
        }
        Row {
            anchors.right: stackedColumn.right
            spacing: 6 * stacked.s
            ValuePill {
                anchors.verticalCenter: stackedChevron.verticalCenter
                width: Math.min(implicitWidth, stackedColumn.width * 0.8)
                s: stacked.s
                text: stacked.pillText
                tone: stacked.pillTone
                textObjectName: stacked.pillObjectName
            }
            Icon {
                id: stackedChevron
                name: "chevron_right"
                size: 20 * stacked.s
                opacity: 0.7
            }
        }
    }
}
