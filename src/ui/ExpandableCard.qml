import QtQuick
import QtQuick.Controls
import Kelvora

// A glass card whose header row (title and an arrow) shows or hides its
// content. The owner keeps the flag: a tap (or Enter, Space) on the header
// sends `toggle`. The arrow turns half a turn, the content cross-fades.
GlassCard {
    id: card
    property real s: Look.scale
    property string title
    property bool expanded: false
    property string headerObjectName
    default property alias items: inner.data
    // The width of the content: children bind theirs to it.
    readonly property real contentWidth: inner.width
    signal toggle()

    radius: 18 * card.s
    padding: 8 * card.s
    implicitHeight: header.height + (card.expanded ? inner.implicitHeight : 0) + 2 * card.padding

    AbstractButton {
        id: header
        objectName: card.headerObjectName
        width: parent.width
        implicitHeight: 48 * card.s
        hoverEnabled: true
        focusPolicy: Qt.StrongFocus
        Accessible.name: card.title
        Keys.onReturnPressed: card.toggle()
        Keys.onEnterPressed: card.toggle()
        onClicked: card.toggle()
        background: HoverFocusBackground {
            radius: 10 * card.s
            hovered: header.hovered
            focused: header.activeFocus
        }
        Item {
            id: headerRow
            anchors.fill: header
            PlainText {
                anchors.left: headerRow.left
                anchors.leftMargin: 8 * card.s
                anchors.right: arrow.left
                anchors.verticalCenter: headerRow.verticalCenter
                text: card.title
                color: AppColors.white
                elide: Text.ElideRight
                font.pixelSize: 16 * card.s
                font.weight: Font.Bold
            }
            Icon {
                id: arrow
                anchors.right: headerRow.right
                anchors.rightMargin: 6 * card.s
                anchors.verticalCenter: headerRow.verticalCenter
                name: "chevron_right"
                size: 22 * card.s
                // Pointing down when closed, up when open.
                rotation: card.expanded ? 270 : 90
                Behavior on rotation { NumberAnimation { duration: 220 } }
            }
        }
    }
    Column {
        id: inner
        y: header.height
        width: parent.width
        opacity: card.expanded ? 1 : 0
        visible: inner.opacity > 0
        Behavior on opacity { NumberAnimation { duration: 240 } }
    }
}
