pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Kelvora

// One hub of the account. The selected one carries its live state and
// an accent rim; the others offer themselves.
AbstractButton {
    id: row
    required property int index
    required property string shownId
    required property bool selected
    required property bool online
    required property string lastSeenText
    required property string consentText
    required property string statusText
    required property string hintText
    property real s: Look.scale
    // Reached by the list's keys (arrows move, Enter chooses).
    readonly property bool current: row.ListView.isCurrentItem && !!row.ListView.view && row.ListView.view.activeFocus

    objectName: "deviceRow_" + row.index
    implicitHeight: rowContent.implicitHeight + 24 * row.s
    hoverEnabled: true
    focusPolicy: Qt.NoFocus // the list takes the keys; arrows move, Enter chooses
    // A reader hears the hub and its state, as the row shows them.
    Accessible.name: row.statusText ? row.shownId + ", " + row.statusText : row.shownId
    Accessible.description: row.lastSeenText || row.hintText

    background: GlassCard {
        radius: 16 * row.s
        padding: 0
        tint: row.hovered || row.current ? AppColors.alpha(AppColors.white, 0.09) : AppColors.glass
        borderWidth: row.current ? 2 : 1
        borderColor: row.current ? AppColors.cyan
                     : row.selected ? AppColors.cyanOpacity(0.55) : AppColors.rim
        glowColor: row.selected ? AppColors.cyanOpacity(0.1) : "transparent"
        glowRadius: 12 * row.s
    }
    Item {
        anchors.fill: row
        Icon {
            id: rowIcon
            anchors.left: parent.left
            anchors.leftMargin: 14 * row.s
            anchors.verticalCenter: parent.verticalCenter
            name: "devices"
            size: 24 * row.s
            color: row.selected ? AppColors.cyan : "transparent"
            opacity: row.selected ? 1 : 0.7
        }
        Column {
            id: rowContent
            anchors.left: rowIcon.right
            anchors.leftMargin: 12 * row.s
            anchors.right: rowPill.visible ? rowPill.left : rowChevron.left
            anchors.rightMargin: 10 * row.s
            anchors.verticalCenter: parent.verticalCenter
            spacing: 3 * row.s
            PlainText {
                objectName: "rowId_" + row.index
                width: parent.width
                text: row.shownId
                color: AppColors.white
                font.pixelSize: 15 * row.s
                font.weight: Font.Bold
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            PlainText {
                objectName: "rowHint_" + row.index
                visible: !row.selected
                width: parent.width
                text: row.hintText
                color: AppColors.textFaint
                font.pixelSize: 13 * row.s
            }
            PlainText {
                objectName: "rowUnknown_" + row.index
                visible: !row.selected
                width: parent.width
                text: row.statusText
                color: AppColors.textFaint
                font.pixelSize: 12 * row.s
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            PlainText {
                objectName: "rowLastSeen_" + row.index
                visible: row.selected
                width: parent.width
                text: row.lastSeenText
                color: AppColors.textDim
                font.pixelSize: 13 * row.s
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Row {
                visible: row.selected
                spacing: 6 * row.s
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "check_circle"
                    size: 14 * row.s
                    opacity: 0.7
                }
                PlainText {
                    objectName: "rowConsent_" + row.index
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.consentText
                    color: AppColors.textDim
                    font.pixelSize: 13 * row.s
                }
            }
        }
        StatusPill {
            id: rowPill
            anchors.right: rowChevron.left
            anchors.rightMargin: 8 * row.s
            anchors.verticalCenter: parent.verticalCenter
            visible: row.selected
            s: row.s
            activeFocusOnTab: false
            live: row.online
            text: row.statusText
            textObjectName: "rowStatusText_" + row.index
                }
        Icon {
            id: rowChevron
            anchors.right: parent.right
            anchors.rightMargin: 12 * row.s
            anchors.verticalCenter: parent.verticalCenter
            name: "chevron_right"
            size: 20 * row.s
            opacity: 0.7
        }
    }
}
