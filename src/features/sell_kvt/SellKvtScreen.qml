pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Kelvora

// The selected hub's KVT balance and the way to the payout-provider setup.
// SellKvtModel computes every text; this file lays them out and forwards input.
Item {
    id: screen
    objectName: "sellKvtScreen"

    readonly property real s: Look.scale
    readonly property real pad: 22 * screen.s
    readonly property real gap: 14 * screen.s

    SellKvtModel { id: sale }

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
            width: Math.min(flick.width - 2 * screen.pad, 560 * screen.s)
            x: (flick.width - page.width) / 2
            y: screen.pad
            spacing: screen.gap

            ScreenHeader {
                width: page.width
                title: sale.view.title
                onBack: sale.back()
            }
            Row {
                id: deviceRow
                anchors.horizontalCenter: page.horizontalCenter
                PlainText {
                    text: sale.view.devicePrefix
                    color: AppColors.textSoft
                    font.pixelSize: 15 * screen.s
                }
                PlainText {
                    objectName: "deviceId"
                    width: Math.min(implicitWidth, page.width - 80 * screen.s)
                    text: sale.view.deviceId
                    color: AppColors.cyan
                    elide: Text.ElideRight
                    font.pixelSize: 15 * screen.s
                    font.weight: Font.DemiBold
                }
            }

            GlassCard {
                id: balanceCard
                objectName: "balanceCard"
                width: page.width
                implicitHeight: balanceColumn.implicitHeight + 2 * balanceCard.padding
                radius: 18 * screen.s
                padding: 18 * screen.s
                Column {
                    id: balanceColumn
                    width: balanceCard.width - 2 * balanceCard.padding
                    spacing: 14 * screen.s
                    PlainText {
                        text: sale.view.balanceHeading
                        color: AppColors.white
                        font.pixelSize: 17 * screen.s
                        font.weight: Font.Bold
                    }
                    Row {
                        id: loadingRow
                        visible: sale.view.page === LoadState.Loading
                        spacing: 10 * screen.s
                        Spinner {
                            anchors.verticalCenter: loadingRow.verticalCenter
                            s: screen.s * 0.7
                            running: loadingRow.visible
                        }
                        PlainText {
                            objectName: "balanceLoading"
                            anchors.verticalCenter: loadingRow.verticalCenter
                            text: sale.view.loadingText
                            color: AppColors.textDim
                            font.pixelSize: 14 * screen.s
                        }
                    }
                    PlainText {
                        objectName: "balanceUnavailable"
                        visible: sale.view.page === LoadState.Error
                        text: sale.view.unavailableText
                        color: AppColors.textDim
                        font.pixelSize: 15 * screen.s
                    }
                    Item {
                        visible: sale.view.page === LoadState.Data
                        width: balanceColumn.width
                        implicitHeight: balanceValue.implicitHeight
                        PlainText {
                            text: sale.view.availableLabel
                            color: AppColors.textDim
                            font.pixelSize: 15 * screen.s
                        }
                        PlainText {
                            id: balanceValue
                            objectName: "kvtBalance"
                            anchors.right: parent.right
                            text: sale.view.balanceText
                            color: AppColors.white
                            font.pixelSize: 17 * screen.s
                            font.weight: Font.Bold
                        }
                    }
                    PlainText {
                        width: balanceColumn.width
                        text: sale.view.offRampText
                        color: AppColors.textSoft
                        wrapMode: Text.Wrap
                        font.pixelSize: 14 * screen.s
                    }
                    AbstractButton {
                        id: setupButton
                        objectName: "openTransakSetup"
                        width: balanceColumn.width
                        implicitHeight: 46 * screen.s
                        hoverEnabled: true
                        focusPolicy: Qt.StrongFocus
                        Accessible.name: sale.view.setupLabel
                        Keys.onReturnPressed: setupButton.clicked()
                        Keys.onEnterPressed: setupButton.clicked()
                        onClicked: sale.openTransakSetup()
                        background: Rectangle {
                            radius: setupButton.height / 2
                            color: setupButton.down ? AppColors.cyanOpacity(0.18)
                                   : setupButton.hovered ? AppColors.cyanOpacity(0.1) : "transparent"
                            border.width: setupButton.activeFocus ? 2 : 1.2
                            border.color: AppColors.cyanOpacity(0.8)
                        }
                        contentItem: Item {
                            Row {
                                anchors.centerIn: parent
                                spacing: 8 * screen.s
                                Icon {
                                    anchors.verticalCenter: parent.verticalCenter
                                    name: "link"
                                    size: 18 * screen.s
                                    color: AppColors.cyan
                                }
                                PlainText {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: sale.view.setupLabel
                                    color: AppColors.cyan
                                    font.pixelSize: 15 * screen.s
                                    font.weight: Font.DemiBold
                                }
                            }
                        }
                    }
                }
            }

            GlassCard {
                id: laterCard
                width: page.width
                implicitHeight: laterText.implicitHeight + 2 * laterCard.padding
                radius: 18 * screen.s
                padding: 18 * screen.s
                PlainText {
                    id: laterText
                    width: laterCard.width - 2 * laterCard.padding
                    text: sale.view.cashOutText
                    color: AppColors.textSoft
                    wrapMode: Text.Wrap
                    font.pixelSize: 14 * screen.s
                }
            }
        }
    }
}
