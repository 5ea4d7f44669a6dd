pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Kelvora

// The payout-provider setup: an optional e-mail and a country (kept only
// while the page is open), a stand-in wallet connection, and the recorded
// completion. TransakSetupModel computes every text and runs the waits.
Item {
    id: screen
    objectName: "transakSetupScreen"

    readonly property real s: Look.scale
    readonly property real pad: 22 * screen.s
    readonly property real gap: 14 * screen.s

    TransakSetupModel { id: setup }

    Backdrop { anchors.fill: parent }

    Flickable {
        id: flick
        anchors.fill: parent
        clip: true
        contentWidth: flick.width
        contentHeight: page.implicitHeight + 2 * screen.pad
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        Column {
            id: page
            width: Math.min(flick.width - 2 * screen.pad, 520 * screen.s)
            x: (flick.width - page.width) / 2
            y: screen.pad
            spacing: screen.gap

            ScreenHeader {
                width: page.width
                title: setup.view.title
                onBack: setup.back()
            }
            Rectangle {
                anchors.horizontalCenter: page.horizontalCenter
                width: 72 * screen.s
                height: width
                radius: width / 2
                color: AppColors.cyanOpacity(0.1)
                border.color: AppColors.cyanOpacity(0.55)
                Icon {
                    anchors.centerIn: parent
                    name: "shield"
                    size: 34 * screen.s
                    color: AppColors.cyan
                }
            }
            PlainText {
                width: page.width
                horizontalAlignment: Text.AlignHCenter
                text: setup.view.heading
                color: AppColors.cyan
                font.pixelSize: 18 * screen.s
                font.weight: Font.Bold
            }
            PlainText {
                width: page.width
                horizontalAlignment: Text.AlignHCenter
                text: setup.view.intro
                color: AppColors.textSoft
                wrapMode: Text.Wrap
                font.pixelSize: 14 * screen.s
            }

            AbstractButton {
                id: connectRow
                objectName: "connectWallet"
                width: page.width
                implicitHeight: 52 * screen.s
                enabled: !setup.view.form.connecting
                hoverEnabled: true
                focusPolicy: Qt.StrongFocus
                Keys.onReturnPressed: connectRow.clicked()
                Keys.onEnterPressed: connectRow.clicked()
                onClicked: setup.connectWallet()
                background: Rectangle {
                    radius: 16 * screen.s
                    color: connectRow.hovered ? AppColors.alpha(AppColors.white, 0.09) : AppColors.glass
                    border.width: connectRow.activeFocus ? 1.5 : 1
                    border.color: connectRow.activeFocus ? AppColors.cyan : AppColors.cyanOpacity(0.35)
                }
                Item {
                    anchors.fill: connectRow
                    Icon {
                        id: walletIcon
                        x: 16 * screen.s
                        anchors.verticalCenter: parent.verticalCenter
                        name: "wallet"
                        size: 22 * screen.s
                        color: AppColors.cyan
                    }
                    PlainText {
                        anchors.left: walletIcon.right
                        anchors.leftMargin: 12 * screen.s
                        anchors.verticalCenter: parent.verticalCenter
                        text: setup.view.connectLabel
                        color: AppColors.white
                        font.pixelSize: 15 * screen.s
                        font.weight: Font.DemiBold
                    }
                    Spinner {
                        anchors.right: connectedMark.left
                        anchors.rightMargin: 8 * screen.s
                        anchors.verticalCenter: parent.verticalCenter
                        s: screen.s * 0.65
                        visible: setup.view.form.connecting
                        running: setup.view.form.connecting
                    }
                    Icon {
                        id: connectedMark
                        objectName: "walletConnectedMark"
                        anchors.right: chevron.left
                        anchors.rightMargin: 8 * screen.s
                        anchors.verticalCenter: parent.verticalCenter
                        visible: setup.view.form.walletConnected
                        name: "check_circle"
                        size: 20 * screen.s
                        color: AppColors.alpha(AppColors.success, 0.85)
                    }
                    Icon {
                        id: chevron
                        anchors.right: parent.right
                        anchors.rightMargin: 14 * screen.s
                        anchors.verticalCenter: parent.verticalCenter
                        name: "chevron_right"
                        size: 20 * screen.s
                        opacity: 0.7
                    }
                }
            }

            GlassTextField {
                width: page.width
                inputName: "emailField"
                label: setup.view.emailLabel
                hint: setup.view.emailHint
                iconName: "mail"
                text: setup.view.form.email
                onEdited: (value) => setup.setEmail(value)
            }

            PlainText {
                text: setup.view.countryLabel
                color: AppColors.textSoft
                font.pixelSize: 14 * screen.s
                font.weight: Font.DemiBold
            }
            GlassDropdown {
                objectName: "countryDropdown"
                width: page.width
                iconName: "flag"
                model: setup.view.countries
                currentIndex: setup.view.countryIndex
                onChosen: (value) => setup.setCountry(value)
            }

            PillButton {
                objectName: "setupTransak"
                width: page.width
                implicitHeight: 54 * screen.s
                text: setup.view.setupLabel
                onClicked: setup.setupTransak()
            }

            Row {
                anchors.horizontalCenter: page.horizontalCenter
                spacing: 6 * screen.s
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "help_circle"
                    size: 18 * screen.s
                    opacity: 0.75
                }
                PlainText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: setup.view.whyLabel
                    color: AppColors.textSoft
                    font.pixelSize: 14 * screen.s
                }
            }
            PlainText {
                width: page.width
                horizontalAlignment: Text.AlignHCenter
                text: setup.view.terms
                color: AppColors.textFaint
                wrapMode: Text.Wrap
                font.pixelSize: 12 * screen.s
            }
        }
    }

    // Belongs to the page: it goes when the page goes, and nothing closes it
    // half-way.
    ModalDialog {
        objectName: "setupDialog"
        dismissible: false
        width: 140 * screen.s
        visible: setup.view.form.settingUp && screen.visible
        Spinner {
            objectName: "setupSpinner"
            anchors.horizontalCenter: parent.horizontalCenter
            running: setup.view.form.settingUp
        }
    }
}
