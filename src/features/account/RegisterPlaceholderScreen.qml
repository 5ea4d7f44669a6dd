pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Kelvora

// Accounts are made on the mobile app; this page says so and leads back to sign-in.
FocusScope {
    id: screen
    objectName: "registerScreen"
    readonly property real s: Look.scale

    RegisterPlaceholderModel { id: register }

    Backdrop {
        anchors.fill: parent
    }
    Rectangle {
        anchors.fill: parent
        enabled: false
        color: AppColors.alpha(AppColors.black, 0.35)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TitleBar {
            Layout.fillWidth: true
            Layout.preferredHeight: 60 * screen.s
            backObjectName: "registerBack"
            title: register.view.title
            onBack: register.backToSignIn()
        }
        Item { Layout.fillHeight: true }
        GlassCard {
            id: panel
            objectName: "registerPanel"
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: Math.min(screen.width - 48 * screen.s, 520 * screen.s)
            Layout.preferredHeight: panelColumn.implicitHeight + 2 * panel.padding
            radius: 24 * screen.s
            padding: 26 * screen.s
            tint: AppColors.alpha(AppColors.ink, 0.7)

            ColumnLayout {
                id: panelColumn
                width: panel.width - 2 * panel.padding
                spacing: 12 * screen.s
                PlainText {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: register.view.heading
                    color: AppColors.white
                    wrapMode: Text.Wrap
                    font.pixelSize: 21 * screen.s
                    font.weight: Font.Bold
                }
                PlainText {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: register.view.message
                    color: AppColors.alpha(AppColors.white, 0.66)
                    wrapMode: Text.Wrap
                    font.pixelSize: 15 * screen.s
                    lineHeight: 1.3
                }
                PillButton {
                    objectName: "registerBackToSignIn"
                    Layout.fillWidth: true
                    Layout.topMargin: 10 * screen.s
                    Layout.preferredHeight: 52 * screen.s
                    focus: true
                    text: register.view.backLabel
                    onClicked: register.backToSignIn()
                }
            }
        }
        Item { Layout.fillHeight: true }
    }
}
