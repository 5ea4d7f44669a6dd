pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Kelvora

// The selected hub's link to the oracle and its eKWH settlement, read-only.
// RewardsModel computes every text; this file lays them out and forwards input.
Item {
    id: screen
    objectName: "rewardsScreen"

    readonly property real s: Look.scale
    readonly property real pad: 22 * screen.s
    readonly property real gap: 14 * screen.s

    RewardsModel { id: rewards }

    Shortcut {
        sequences: ["F5", "Ctrl+R"]
        // A held key must not restart the oracle feed over and over.
        autoRepeat: false
        onActivated: rewards.refreshOracle()
    }

    Flickable {
        id: flick
        objectName: "rewardsFlick"
        anchors.fill: parent
        clip: true
        contentWidth: flick.width
        contentHeight: page.implicitHeight + 2 * screen.pad
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        Column {
            id: page
            width: Math.min(flick.width - 2 * screen.pad, 640 * screen.s)
            x: (flick.width - page.width) / 2
            y: screen.pad
            spacing: screen.gap

            ScreenHeader {
                width: page.width
                showBack: false
                title: rewards.view.title
            }

            Row {
                id: deviceRow
                anchors.horizontalCenter: page.horizontalCenter
                spacing: 2 * screen.s
                PlainText {
                    anchors.verticalCenter: deviceRow.verticalCenter
                    text: rewards.view.devicePrefix
                    color: AppColors.textSoft
                    font.pixelSize: 15 * screen.s
                }
                PlainText {
                    objectName: "deviceId"
                    anchors.verticalCenter: deviceRow.verticalCenter
                    width: Math.min(implicitWidth, page.width - 120 * screen.s)
                    text: rewards.view.deviceId
                    color: AppColors.cyan
                    elide: Text.ElideRight
                    font.pixelSize: 15 * screen.s
                    font.weight: Font.DemiBold
                }
                CopyButton {
                    objectName: "copyHub"
                    anchors.verticalCenter: deviceRow.verticalCenter
                    visible: rewards.view.hubCopyText.length > 0
                    onClicked: rewards.copy(rewards.view.hubCopyText)
                }
            }

            NoticeLine {
                objectName: "rewardsNotice"
                width: page.width
                text: rewards.view.noticeText
            }

            GlassCard {
                id: linkCard
                objectName: "linkCard"
                width: page.width
                implicitHeight: linkRows.implicitHeight + 2 * linkCard.padding
                radius: 18 * screen.s
                padding: 18 * screen.s
                CardRows {
                    id: linkRows
                    width: linkCard.width - 2 * linkCard.padding
                    heading: rewards.view.linkHeading
                    rows: rewards.linkRows
                }
            }

            GlassCard {
                id: settlement
                objectName: "settlementCard"
                width: page.width
                implicitHeight: settlementColumn.implicitHeight + 2 * settlement.padding
                radius: 18 * screen.s
                padding: 18 * screen.s
                Column {
                    id: settlementColumn
                    width: settlement.width - 2 * settlement.padding
                    spacing: 10 * screen.s
                    CardRows {
                        objectName: "settlementRows"
                        width: settlementColumn.width
                        heading: rewards.view.settlementHeading
                        note: rewards.view.oracleAge
                        rows: rewards.settlementRows
                    }
                    Row {
                        id: saleRow
                        LinkButton {
                            id: saleLink
                            objectName: "saleLink"
                            leftPadding: 0
                            text: rewards.view.saleLink
                            onClicked: rewards.openSale()
                        }
                        Icon {
                            anchors.verticalCenter: saleRow.verticalCenter
                            name: "chevron_right"
                            size: 18 * screen.s
                            color: AppColors.cyan
                        }
                    }
                    PlainText {
                        objectName: "footnote"
                        width: settlementColumn.width
                        text: rewards.view.footnote
                        color: AppColors.textDim
                        wrapMode: Text.Wrap
                        font.pixelSize: 12.5 * screen.s
                    }
                    Row {
                        id: errorRow
                        visible: rewards.view.oracleFailed
                        width: settlementColumn.width
                        spacing: 10 * screen.s
                        PlainText {
                            objectName: "oracleError"
                            anchors.verticalCenter: errorRow.verticalCenter
                            width: errorRow.width - retry.width - errorRow.spacing
                            text: rewards.view.oracleErrorLine
                            color: AppColors.readFailed
                            wrapMode: Text.Wrap
                            font.pixelSize: 13 * screen.s
                        }
                        LinkButton {
                            id: retry
                            objectName: "oracleRetry"
                            anchors.verticalCenter: errorRow.verticalCenter
                            enabled: rewards.view.canRefresh
                            text: rewards.view.retryLabel
                            ToolTip.visible: retry.hovered
                            ToolTip.text: rewards.view.refreshTip
                            onClicked: rewards.refreshOracle()
                        }
                    }
                }
            }
        }
    }

    // A card's heading and its rows.
    component CardRows: Column {
        id: cardRows
        property string heading
        property string note // a quiet line at the heading's right, e.g. the data's age
        property var rows
        spacing: 10 * screen.s
        Item {
            id: headingLine
            width: cardRows.width
            implicitHeight: cardHeading.implicitHeight
            PlainText {
                id: cardHeading
                text: cardRows.heading
                color: AppColors.white
                font.pixelSize: 17 * screen.s
                font.weight: Font.Bold
            }
            PlainText {
                objectName: cardRows.objectName + "Note"
                anchors.right: headingLine.right
                anchors.baseline: cardHeading.baseline
                visible: cardRows.note.length > 0
                text: cardRows.note
                color: AppColors.textDim
                font.pixelSize: 12.5 * screen.s
            }
        }
        Repeater {
            model: cardRows.rows
            delegate: InfoLine { width: cardRows.width }
        }
    }

    // One row of a list: label and value share the width, a long value wraps
    // in its half; a copy button where the row has something to copy.
    component InfoLine: Item {
        id: line
        required property string key
        required property string label
        required property string value
        required property string copyText
        implicitHeight: lineRow.implicitHeight
        LabelValueRow {
            id: lineRow
            width: line.width
            label: line.label
            value: line.value
            valueName: "value_" + line.key
            valueColor: AppColors.alpha(AppColors.white, 0.92)
            valueWeight: Font.DemiBold
            labelShare: 0.5
            CopyButton {
                objectName: "copy_" + line.key
                visible: line.copyText.length > 0
                onClicked: rewards.copy(line.copyText)
            }
        }
    }

    component CopyButton: ToolButton {
        id: copyButton
        implicitWidth: 24 * screen.s
        implicitHeight: 24 * screen.s
        padding: 2 * screen.s
        focusPolicy: Qt.StrongFocus
        hoverEnabled: true
        ToolTip.visible: copyButton.hovered
        ToolTip.text: rewards.view.copyTip
        Accessible.name: rewards.view.copyTip
        Keys.onReturnPressed: copyButton.clicked()
        Keys.onEnterPressed: copyButton.clicked()
        contentItem: Icon { name: "content_copy"; size: 16 * screen.s; opacity: 0.75 }
        background: HoverFocusBackground {
            radius: 6 * screen.s
            hovered: copyButton.hovered
            focused: copyButton.activeFocus
        }
    }
}
