import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kelvora

// Accounts are made on the mobile app; this page says so and leads back to sign-in.
FocusScope {
    id: screen
    objectName: "registerScreen"
    property string routePath
    readonly property real s: Look.scale

    RegisterPlaceholderModel { id: model }

    Backdrop {
        anchors.fill: parent
    }
    Rectangle {
        anchors.fill: parent
        enabled: false
        color: Qt.rgba(0, 0, 0, 0.35)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: 60 * screen.s
            ToolButton {
                objectName: "registerBack"
                anchors.left: parent.left
                anchors.leftMargin: 8 * screen.s
                anchors.verticalCenter: parent.verticalCenter
                width: 44 * screen.s
                height: width
                focusPolicy: Qt.StrongFocus
                onClicked: model.backToSignIn()
                ToolTip.visible: hovered
                ToolTip.text: "Back"
                contentItem: Icon { name: "chevron_left"; size: 26 * screen.s }
            }
            PlainText {
                anchors.centerIn: parent
                text: model.view.title
                color: AppColors.cyan
                font.pixelSize: 20 * screen.s
                font.weight: Font.Bold
            }
        }
        Item { Layout.fillHeight: true }
        GlassCard {
            objectName: "registerPanel"
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: Math.min(screen.width - 48 * screen.s, 520 * screen.s)
            Layout.preferredHeight: panelColumn.implicitHeight + 2 * padding
            radius: 24 * screen.s
            padding: 26 * screen.s
            tint: Qt.rgba(0.03, 0.07, 0.12, 0.7)

            ColumnLayout {
                id: panelColumn
                width: parent.width
                spacing: 12 * screen.s
                PlainText {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: model.view.heading
                    color: "white"
                    wrapMode: Text.Wrap
                    font.pixelSize: 21 * screen.s
                    font.weight: Font.Bold
                }
                PlainText {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: model.view.message
                    color: Qt.rgba(1, 1, 1, 0.66)
                    wrapMode: Text.Wrap
                    font.pixelSize: 15 * screen.s
                    lineHeight: 1.3
                }
                PillButton {
                    objectName: "registerBackToSignIn"
                    Layout.fillWidth: true
                    Layout.topMargin: 10 * screen.s
                    Layout.preferredHeight: 52 * screen.s
                    scale_: screen.s
                    focus: true
                    text: model.view.backLabel
                    onClicked: model.backToSignIn()
                }
            }
        }
        Item { Layout.fillHeight: true }
    }
}
