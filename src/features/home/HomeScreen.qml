pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Kelvora

// The home dashboard: the selected hub's live state, consent, four headline
// figures, the AI optimisation and the oracle status. HomeModel computes every
// text; this file only lays them out and forwards input.
Item {
    id: screen
    objectName: "homeScreen"

    readonly property real s: Look.scale
    readonly property real pad: 22 * screen.s
    readonly property real gap: 14 * screen.s
    // How far the page must be dragged down past its top to refresh.
    readonly property real pullThreshold: 70 * screen.s

    HomeModel { id: home }

    Shortcut {
        sequences: ["F5", "Ctrl+R"]
        // A held key must not restart the feed dozens of times a second.
        autoRepeat: false
        onActivated: home.refreshFromKeyboard()
    }

    Flickable {
        id: flick
        objectName: "homeFlick"
        anchors.fill: parent
        clip: true
        contentWidth: flick.width
        contentHeight: Math.max(page.implicitHeight + 2 * screen.pad, flick.height)
        // Always draggable, even when the page fits, so it can be pulled down.
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.DragOverBounds
        onDragEnded: if (flick.contentY < -screen.pullThreshold) home.refresh()
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        Column {
            id: page
            width: Math.min(flick.width - 2 * screen.pad, Look.maxContentWidth * screen.s)
            x: (flick.width - page.width) / 2
            y: screen.pad
            spacing: screen.gap

            // Shown above every state: the hub's name, LIVE/Offline and refresh.
            // The name takes what the other two leave.
            Item {
                id: topHeader
                readonly property var cells: Look.wholePixelCells([-1, livePill.width, refreshButton.width],
                                                                  10 * screen.s, topHeader.width)
                width: page.width
                height: Math.max(deviceLabel.height, livePill.height, refreshButton.height)

                AbstractButton {
                    id: deviceLabel
                    objectName: "deviceLabel"
                    x: topHeader.cells[0].start
                    width: topHeader.cells[0].length
                    height: Math.ceil(deviceLabel.implicitHeight)
                    y: Math.round((topHeader.height - deviceLabel.height) / 2)
                    implicitHeight: 40 * screen.s
                    text: home.view.deviceText
                    hoverEnabled: true
                    activeFocusOnTab: true
                    Accessible.name: deviceLabel.text
                    onClicked: home.openDevicePicker()
                    Keys.onReturnPressed: deviceLabel.clicked()
                    Keys.onEnterPressed: deviceLabel.clicked()
                    contentItem: PlainText {
                        text: deviceLabel.text
                        color: AppColors.white
                        font.pixelSize: 20 * screen.s
                        font.weight: Font.Bold
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        verticalAlignment: Text.AlignVCenter
                        opacity: deviceLabel.hovered ? 0.85 : 1
                    }
                    background: Rectangle {
                        color: "transparent"
                        radius: 8
                        border.width: deviceLabel.activeFocus ? 1 : 0
                        border.color: AppColors.cyanOpacity(0.5)
                    }
                }
                StatusPill {
                    id: livePill
                    objectName: "livePill"
                    width: Math.ceil(livePill.implicitWidth)
                    height: Math.ceil(livePill.implicitHeight)
                    x: topHeader.cells[1].start
                    y: Math.round((topHeader.height - livePill.height) / 2)
                    live: home.view.live
                    text: home.view.pillText
                    onClicked: home.openDevicePicker()
                }
                ToolButton {
                    id: refreshButton
                    objectName: "refreshButton"
                    implicitWidth: 40 * screen.s
                    implicitHeight: 40 * screen.s
                    width: Math.ceil(refreshButton.implicitWidth)
                    height: Math.ceil(refreshButton.implicitHeight)
                    x: topHeader.cells[2].start
                    y: Math.round((topHeader.height - refreshButton.height) / 2)
                    activeFocusOnTab: true
                    onClicked: home.refresh()
                    ToolTip.visible: refreshButton.hovered
                    ToolTip.text: home.view.refreshTip
                    Accessible.name: home.view.refreshTip
                    contentItem: Icon { name: "refresh"; size: 20 * screen.s; opacity: 0.85 }
                }
            }

            // Made in their states only (repeaters make bound components).
            Repeater {
                model: home.view.page === LoadState.Error ? 1 : 0
                delegate: GlassCard {
                    id: errorCard
                    objectName: "homeError"
                    width: page.width
                    height: errorText.implicitHeight + 2 * errorCard.padding
                    padding: 18 * screen.s
                    borderColor: AppColors.alpha(AppColors.failure, 0.35)
                    glowColor: AppColors.alpha(AppColors.failure, 0.08)
                    glowRadius: 18 * screen.s
                    PlainText {
                        id: errorText
                        objectName: "errorMessage"
                        width: errorCard.width - 2 * errorCard.padding
                        text: home.view.errorMessage
                        color: AppColors.white
                        wrapMode: Text.Wrap
                        font.pixelSize: 14 * screen.s
                        lineHeight: 1.2
                    }
                }
            }
            Repeater {
                model: home.view.noHub ? 1 : 0
                delegate: NoHubCard {
                    width: page.width
                    title: home.view.noHubTitle
                    text: home.view.noHubText
                }
            }
            NoticeLine {
                objectName: "hubNotice"
                width: page.width
                text: home.view.noticeText
            }

            Column {
                objectName: "homeBody"
                width: page.width
                visible: home.view.figures
                spacing: screen.gap

                PlainText {
                    objectName: "lastSeenText"
                    width: page.width
                    text: home.view.lastSeenText
                    color: AppColors.textDim
                    font.pixelSize: 13 * screen.s
                    elide: Text.ElideRight
                }
                PlainText {
                    objectName: "updatedText"
                    width: page.width
                    horizontalAlignment: Text.AlignHCenter
                    text: home.view.updatedText
                    color: AppColors.textFaint
                    font.pixelSize: 12 * screen.s
                    elide: Text.ElideRight
                }

                AbstractButton {
                    id: consent
                    objectName: "consentCard"
                    width: page.width
                    implicitHeight: 58 * screen.s
                    hoverEnabled: true
                    activeFocusOnTab: true
                    Accessible.name: home.view.consentLabel + home.view.consentValue
                    onClicked: home.openConsent()
                    Keys.onReturnPressed: consent.clicked()
                    Keys.onEnterPressed: consent.clicked()
                    readonly property color tone: home.view.consentColor
                    background: GlassCard {
                        tint: AppColors.alpha(AppColors.white, consent.hovered ? 0.09 : 0.06)
                        borderColor: consent.activeFocus ? AppColors.cyanOpacity(0.6)
                                     : home.view.consentGlow ? AppColors.alpha(consent.tone, 0.3)
                                                            : AppColors.rim
                        glowColor: home.view.consentGlow ? AppColors.alpha(consent.tone, 0.1) : "transparent"
                        glowRadius: 16 * screen.s
                    }
                    contentItem: ConsentRow {
                        s: screen.s
                        icon: home.view.consentIcon
                        label: home.view.consentLabel
                        value: home.view.consentValue
                        tone: consent.tone
                    }
                }

                // Two equal columns; rows as tall as a card, rounded up.
                Item {
                    id: figures
                    readonly property real cardHeight: 124 * screen.s
                    readonly property real rowHeight: Math.ceil(figures.cardHeight)
                    readonly property var columns: Look.wholePixelCells([-1, -1], screen.gap, figures.width)
                    readonly property var rows: Look.wholePixelCells([figures.rowHeight, figures.rowHeight],
                                                                     screen.gap, figures.height)
                    width: page.width
                    height: 2 * figures.rowHeight + screen.gap
                    // Figures that are not live read as last known.
                    opacity: home.view.lastKnown ? 0.55 : 1
                    Repeater {
                        // Patched in place: an equal poll rebuilds no card.
                        model: home.cards
                        MetricCard {
                            id: card
                            required property int index
                            // The card's own properties, filled from the row's roles.
                            required title
                            required subtitle
                            required value
                            required footer
                            required compact
                            objectName: "metricCard_" + index
                            valueObjectName: "metricValue_" + index
                            readonly property var column: figures.columns[card.index % 2]
                            readonly property var row: figures.rows[Math.floor(card.index / 2)]
                            x: card.column.start
                            y: Math.round(card.row.start + (card.row.length - card.height) / 2)
                            width: card.column.length
                            height: figures.cardHeight
                        }
                    }
                }

                EnergyChartCard {
                    width: page.width
                    opacity: home.view.lastKnown ? 0.55 : 1
                }

                GlassCard {
                    id: aiCard
                    width: page.width
                    height: aiColumn.implicitHeight + 2 * aiCard.padding
                    padding: 18 * screen.s
                    // The heading, the text and the button, one under the other,
                    // each centred in its row.
                    Item {
                        id: aiColumn
                        readonly property real spacing: 10 * screen.s
                        readonly property real buttonTop: 4 * screen.s
                        readonly property var rows: Look.wholePixelCells(
                            [aiHeading.height, aiText.height, Math.ceil(recommendations.height + aiColumn.buttonTop)],
                            aiColumn.spacing, aiColumn.implicitHeight)
                        // No narrower than the heading or the button.
                        readonly property real columnWidth: Math.round(Math.max(aiColumn.width, aiHeading.width,
                                                                                recommendations.width))
                        width: aiCard.width - 2 * aiCard.padding - emblem.width - 12 * screen.s
                        implicitHeight: aiHeading.height + aiText.height
                                        + Math.ceil(recommendations.height + aiColumn.buttonTop) + 2 * aiColumn.spacing
                        PlainText {
                            id: aiHeading
                            y: Math.round(aiColumn.rows[0].start + (aiColumn.rows[0].length - aiHeading.height) / 2)
                            width: Math.ceil(aiHeading.implicitWidth)
                            height: Math.ceil(aiHeading.implicitHeight)
                            text: home.view.aiHeading
                            color: AppColors.white
                            font.pixelSize: 17 * screen.s
                            font.weight: Font.Bold
                        }
                        PlainText {
                            id: aiText
                            objectName: "aiText"
                            y: Math.round(aiColumn.rows[1].start + (aiColumn.rows[1].length - aiText.height) / 2)
                            width: aiColumn.columnWidth
                            height: Math.ceil(aiText.implicitHeight)
                            text: home.view.aiText
                            color: AppColors.alpha(AppColors.white, 0.75)
                            wrapMode: Text.Wrap
                            font.pixelSize: 14 * screen.s
                            lineHeight: 1.2
                        }
                        PillButton {
                            id: recommendations
                            objectName: "viewRecommendations"
                            y: Math.round(aiColumn.rows[2].start + (aiColumn.rows[2].length - recommendations.height
                                                                     - aiColumn.buttonTop) / 2) + aiColumn.buttonTop
                            width: Math.ceil(recommendations.implicitWidth)
                            height: Math.ceil(recommendations.implicitHeight)
                            glow: false
                            fontSize: 14 * screen.s
                            implicitWidth: labelMetrics.advanceWidth + 48 * screen.s
                            implicitHeight: 42 * screen.s
                            TextMetrics {
                                id: labelMetrics
                                text: home.view.recommendationsLabel
                                font.pixelSize: 14 * screen.s
                                font.weight: Font.DemiBold
                                font.letterSpacing: 0.6
                            }
                            text: home.view.recommendationsLabel
                            onClicked: home.openRecommendations()
                        }
                    }
                    Rectangle {
                        id: emblem
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        width: 64 * screen.s
                        height: emblem.width
                        radius: emblem.width / 2
                        color: AppColors.cyanOpacity(0.1)
                        border.color: AppColors.cyanOpacity(0.45)
                        Icon {
                            anchors.centerIn: parent
                            name: "auto_awesome"
                            size: 30 * screen.s
                            color: AppColors.cyan
                        }
                    }
                }

                OracleCard {
                    width: page.width
                    homeModel: home
                }
            }

            GlassCard {
                objectName: "homeLoading"
                width: page.width
                visible: home.view.page === LoadState.Loading
                height: 72 * screen.s
                padding: 18 * screen.s
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 12 * screen.s
                    Spinner {
                        anchors.verticalCenter: parent.verticalCenter
                        implicitWidth: 20 * screen.s
                        running: true
                    }
                    PlainText {
                        objectName: "loadingText"
                        anchors.verticalCenter: parent.verticalCenter
                        text: home.view.loadingText
                        color: AppColors.textDim
                        font.pixelSize: 14 * screen.s
                    }
                }
            }

        }
    }

    Spinner {
        id: refreshSpinner
        objectName: "refreshSpinner"
        anchors.horizontalCenter: parent.horizontalCenter
        readonly property real pulled: Math.max(0, -flick.contentY)
        y: home.refreshing ? screen.pad : Math.min(refreshSpinner.pulled, screen.pullThreshold) - refreshSpinner.height
        visible: home.refreshing || refreshSpinner.pulled > 2
        running: home.refreshing
        progress: home.refreshing ? 0.8 : Math.min(1, refreshSpinner.pulled / screen.pullThreshold) * 0.8
    }
}
