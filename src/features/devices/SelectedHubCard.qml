pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Kelvora

// The selected hub: its top row leads to the device picker, its consent row to consent.
GlassCard {
    id: card
    required property DevicesModel devicesModel
    property real s: Look.scale

    objectName: "selectedHubCard"
    implicitHeight: cardColumn.implicitHeight + 2 * card.padding
    radius: 18 * card.s
    padding: 6 * card.s
    borderColor: AppColors.cyanOpacity(0.55)
    glowColor: AppColors.cyanOpacity(0.12)
    glowRadius: 14 * card.s

    Column {
        id: cardColumn
        width: parent.width

        AbstractButton {
            id: hubArea
            objectName: "selectedHubTop"
            width: cardColumn.width
            implicitHeight: 64 * card.s
            hoverEnabled: true
            activeFocusOnTab: true
            Keys.onReturnPressed: hubArea.clicked()
            Keys.onEnterPressed: hubArea.clicked()
            onClicked: card.devicesModel.openDevicePicker()
            // A reader hears the hub and its state; the click opens the picker.
            Accessible.name: card.devicesModel.view.selectedId + ", " + card.devicesModel.view.statusText
            Accessible.description: card.devicesModel.view.lastSeenText
            background: HoverFocusBackground {
                radius: 12 * card.s
                hovered: hubArea.hovered
                focused: hubArea.activeFocus
            }
            Item {
                anchors.fill: hubArea
                Icon {
                    id: hubIcon
                    anchors.left: parent.left
                    anchors.leftMargin: 10 * card.s
                    anchors.verticalCenter: parent.verticalCenter
                    name: "hub"
                    size: 26 * card.s
                    color: AppColors.cyan
                }
                Column {
                    anchors.left: hubIcon.right
                    anchors.leftMargin: 12 * card.s
                    anchors.right: selectedPill.left
                    anchors.rightMargin: 10 * card.s
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 3 * card.s
                    Row {
                        width: parent.width
                        spacing: 8 * card.s
                        PlainText {
                            id: selectedIdText
                            objectName: "selectedHubId"
                            width: Math.min(implicitWidth, parent.width - onlineDot.width - 8 * card.s)
                            text: card.devicesModel.view.selectedId
                            color: AppColors.white
                            font.pixelSize: 17 * card.s
                            font.weight: Font.Bold
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                        Rectangle {
                            id: onlineDot
                            objectName: "onlineDot"
                            anchors.verticalCenter: selectedIdText.verticalCenter
                            width: 9 * card.s
                            height: width
                            radius: width / 2
                            color: card.devicesModel.view.online ? AppColors.success : AppColors.textFaint
                        }
                    }
                    PlainText {
                        objectName: "selectedLastSeen"
                        width: parent.width
                        text: card.devicesModel.view.lastSeenText
                        color: AppColors.textDim
                        font.pixelSize: 13 * card.s
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }
                StatusPill {
                    id: selectedPill
                    objectName: "selectedStatusPill"
                    anchors.right: parent.right
                    anchors.rightMargin: 8 * card.s
                    anchors.verticalCenter: parent.verticalCenter
                    s: card.s
                    activeFocusOnTab: false
                    live: card.devicesModel.view.online
                    text: card.devicesModel.view.statusText
                    textObjectName: "selectedStatusText"
                    onClicked: card.devicesModel.openDevicePicker()
                }
            }
        }
        Rectangle {
            width: cardColumn.width
            height: 1
            color: AppColors.rim
        }
        AbstractButton {
            id: consentArea
            objectName: "selectedConsent"
            width: cardColumn.width
            implicitHeight: 44 * card.s
            hoverEnabled: true
            activeFocusOnTab: true
            Keys.onReturnPressed: consentArea.clicked()
            Keys.onEnterPressed: consentArea.clicked()
            onClicked: card.devicesModel.openConsent()
            Accessible.name: card.devicesModel.view.consentPrefix + card.devicesModel.view.consentValue
            background: HoverFocusBackground {
                radius: 12 * card.s
                hovered: consentArea.hovered
                focused: consentArea.activeFocus
            }
            Item {
                anchors.fill: consentArea
                Row {
                    anchors.left: parent.left
                    anchors.leftMargin: 10 * card.s
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 10 * card.s
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "check_circle"
                        size: 20 * card.s
                        color: AppColors.cyan
                    }
                    PlainText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: card.devicesModel.view.consentPrefix
                        color: AppColors.textSoft
                        font.pixelSize: 14 * card.s
                    }
                    PlainText {
                        objectName: "selectedConsentValue"
                        anchors.verticalCenter: parent.verticalCenter
                        text: card.devicesModel.view.consentValue
                        color: AppColors.cyan
                        font.pixelSize: 14 * card.s
                        font.weight: Font.Bold
                    }
                }
                Icon {
                    anchors.right: parent.right
                    anchors.rightMargin: 10 * card.s
                    anchors.verticalCenter: parent.verticalCenter
                    name: "chevron_right"
                    size: 20 * card.s
                    opacity: 0.7
                }
            }
        }
    }
}
