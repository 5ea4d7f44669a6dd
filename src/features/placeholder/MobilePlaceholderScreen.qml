import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kelvora

// A step that stays on the mobile app: what it is, and the way to the
// devices section instead.
FocusScope {
    id: screen
    objectName: "mobilePlaceholderScreen"
    property string routePath
    property string title
    property string message
    property string actionLabel
    property string actionPath
    readonly property real s: Look.scale

    MobilePlaceholderModel {
        id: model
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
        color: Qt.rgba(0, 0, 0, 0.35)
    }

    ToolButton {
        id: back
        objectName: "placeholderBack"
        x: 16 * screen.s
        y: 16 * screen.s
        width: 44 * screen.s
        height: width
        focusPolicy: Qt.StrongFocus
        onClicked: model.back()
        ToolTip.visible: hovered
        ToolTip.text: "Back"
        contentItem: Icon { name: "arrow_back"; size: 22 * screen.s }
    }

    // The free height is split one part above the block to two below it,
    // so the card sits above the middle.
    ColumnLayout {
        id: block
        readonly property real free: Math.max(0, screen.height - back.y - back.height - implicitHeight - 16 * screen.s)
        x: (screen.width - width) / 2
        y: back.y + back.height + free / 3
        width: Math.min(screen.width - 48 * screen.s, 520 * screen.s)
        spacing: 0

        PlainText {
            Layout.alignment: Qt.AlignHCenter
            Layout.bottomMargin: 22 * screen.s
            text: model.view.brand
            color: AppColors.cyan
            font.pixelSize: 30 * screen.s
            font.weight: Font.Black
            font.letterSpacing: 6 * screen.s
        }
        GlassCard {
            objectName: "placeholderCard"
            Layout.fillWidth: true
            Layout.preferredHeight: cardColumn.implicitHeight + 2 * padding
            radius: 24 * screen.s
            padding: 24 * screen.s
            tint: Qt.rgba(0.03, 0.07, 0.12, 0.7)
            borderColor: AppColors.cyanOpacity(0.22)
            glowColor: AppColors.cyanOpacity(0.12)

            ColumnLayout {
                id: cardColumn
                width: parent.width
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
                    text: model.view.title
                    color: "white"
                    wrapMode: Text.Wrap
                    font.pixelSize: 22 * screen.s
                    font.weight: Font.Bold
                }
                PlainText {
                    objectName: "placeholderMessage"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: model.view.message
                    color: Qt.rgba(1, 1, 1, 0.68)
                    wrapMode: Text.Wrap
                    font.pixelSize: 15 * screen.s
                    lineHeight: 1.3
                }
                PillButton {
                    objectName: "placeholderAction"
                    Layout.fillWidth: true
                    Layout.topMargin: 8 * screen.s
                    Layout.preferredHeight: 50 * screen.s
                    scale_: screen.s
                    focus: true
                    glow: false
                    text: model.view.actionLabel
                    onClicked: model.openAction()
                }
            }
        }
    }
}
