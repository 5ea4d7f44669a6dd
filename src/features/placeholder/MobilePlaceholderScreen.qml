pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Kelvora

// A step that stays on the mobile app: what it is, and the way to the
// devices section instead.
FocusScope {
    id: screen
    objectName: "mobilePlaceholderScreen"
    property string title
    property string message
    property string actionLabel
    property string actionPath
    readonly property real s: Look.scale

    MobilePlaceholderModel {
        id: placeholder
        title: screen.title
        message: screen.message
        actionLabel: screen.actionLabel
        actionPath: screen.actionPath
    }

    Backdrop {
        anchors.fill: parent
    }
    Rectangle {
        anchors.fill: parent
        enabled: false
        color: AppColors.alpha(AppColors.black, 0.35)
    }

    BackButton {
        id: back
        objectName: "placeholderBack"
        x: 16 * screen.s
        y: 16 * screen.s
        onClicked: placeholder.back()
    }

    // The free height is split one part above the block to two below it,
    // so the card sits above the middle.
    ColumnLayout {
        id: block
        readonly property real free: Math.max(0, screen.height - back.y - back.height - block.implicitHeight - 16 * screen.s)
        x: (screen.width - block.width) / 2
        y: back.y + back.height + block.free / 3
        width: Math.min(screen.width - 48 * screen.s, 520 * screen.s)
        spacing: 0

        PlainText {
            Layout.alignment: Qt.AlignHCenter
            Layout.bottomMargin: 22 * screen.s
            text: placeholder.view.brand
            color: AppColors.cyan
            font.pixelSize: 30 * screen.s
            font.weight: Font.Black
            font.letterSpacing: 6 * screen.s
        }
        GlassCard {
            id: card
            objectName: "placeholderCard"
            Layout.fillWidth: true
            Layout.preferredHeight: cardColumn.implicitHeight + 2 * card.padding
            radius: 24 * screen.s
            padding: 24 * screen.s
            tint: AppColors.alpha(AppColors.ink, 0.7)
            borderColor: AppColors.cyanOpacity(0.22)
            glowColor: AppColors.cyanOpacity(0.12)

            ColumnLayout {
                id: cardColumn
                width: card.width - 2 * card.padding
                spacing: 12 * screen.s
                Icon {
                    Layout.alignment: Qt.AlignHCenter
                    name: "construction_cyan"
                    size: 40 * screen.s
                }
                PlainText {
                    objectName: "placeholderTitle"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: placeholder.view.title
                    color: AppColors.white
                    wrapMode: Text.Wrap
                    font.pixelSize: 22 * screen.s
                    font.weight: Font.Bold
                }
                PlainText {
                    objectName: "placeholderMessage"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: placeholder.view.message
                    color: AppColors.alpha(AppColors.white, 0.68)
                    wrapMode: Text.Wrap
                    font.pixelSize: 15 * screen.s
                    lineHeight: 1.3
                }
                PillButton {
                    objectName: "placeholderAction"
                    Layout.fillWidth: true
                    Layout.topMargin: 8 * screen.s
                    Layout.preferredHeight: 50 * screen.s
                    focus: true
                    glow: false
                    text: placeholder.view.actionLabel
                    onClicked: placeholder.openAction()
                }
            }
        }
    }
}
