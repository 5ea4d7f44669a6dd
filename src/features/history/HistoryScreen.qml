pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Kelvora

// The selected hub's energy history as this computer recorded it: a day's
// curves, or a week's or month's daily bars, with the period's totals.
// HistoryModel computes every text; this file lays them out and forwards input.
Item {
    id: screen
    objectName: "historyScreen"

    readonly property real s: Look.scale
    readonly property real pad: 22 * screen.s
    readonly property real gap: 14 * screen.s
    readonly property bool wide: screen.width >= 1100 * screen.s

    HistoryModel { id: history }

    Shortcut {
        sequences: ["F5", "Ctrl+R"]
        autoRepeat: false
        onActivated: history.refresh()
    }
    // Arrows move between periods unless a field or the tabs take them.
    Keys.onLeftPressed: history.step(-1)
    Keys.onRightPressed: history.step(1)
    Component.onCompleted: screen.forceActiveFocus()

    Flickable {
        id: flick
        objectName: "historyFlick"
        anchors.fill: parent
        clip: true
        contentWidth: flick.width
        contentHeight: page.implicitHeight + 2 * screen.pad
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        Column {
            id: page
            width: Math.min(flick.width - 2 * screen.pad, 980 * screen.s)
            x: (flick.width - page.width) / 2
            y: screen.pad
            spacing: screen.gap

            ScreenHeader {
                width: page.width
                showBack: false
                title: history.view.title
            }
            PlainText {
                objectName: "historyDevice"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: text.length > 0
                text: history.view.deviceText
                color: AppColors.textSoft
                font.pixelSize: 15 * screen.s
            }

            SegmentedTabs {
                objectName: "spanTabs"
                width: Math.min(page.width, 420 * screen.s)
                anchors.horizontalCenter: parent.horizontalCenter
                labels: history.view.spanLabels
                currentIndex: history.view.spanIndex
                tabObjectNamePrefix: "spanTab_"
                onActivated: (index) => history.setSpan(index)
            }

            HistoryPeriodBar {
                width: page.width
                s: screen.s
                model: history
            }

            NoticeLine {
                objectName: "historyState"
                width: page.width
                text: history.view.stateText
            }

            GlassCard {
                id: chartCard
                objectName: "historyChart"
                width: page.width
                visible: history.view.hasData
                padding: 18 * screen.s
                implicitHeight: chartBody.implicitHeight + 2 * chartCard.padding

                Column {
                    id: chartBody
                    width: parent.width
                    spacing: 10 * screen.s
                    Item {
                        width: parent.width
                        implicitHeight: Math.max(legend.height, exportLink.height)
                        SeriesLegend {
                            id: legend
                            visible: history.view.isDay
                            s: screen.s
                            series: history.view.series
                            onToggled: (key) => history.toggle(key)
                        }
                        Row {
                            visible: !history.view.isDay
                            spacing: 14 * screen.s
                            anchors.verticalCenter: parent.verticalCenter
                            Repeater {
                                model: [["export_w", history.view.exportedLabel], ["pv_w", history.view.solarLabel],
                                        ["power_w", history.view.consumedLabel]]
                                Row {
                                    id: key
                                    required property var modelData
                                    spacing: 5 * screen.s
                                    Rectangle {
                                        anchors.verticalCenter: parent.verticalCenter
                                        width: 10 * screen.s; height: width; radius: 2 * screen.s
                                        color: AppColors.seriesTone(key.modelData[0])
                                    }
                                    PlainText {
                                        text: key.modelData[1]
                                        color: AppColors.textSoft
                                        font.pixelSize: 12 * screen.s
                                    }
                                }
                            }
                        }
                        LinkButton {
                            id: exportLink
                            objectName: "historyExport"
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            s: screen.s
                            fontSize: 13 * screen.s
                            text: history.view.exportLabel
                            enabled: history.view.canExport && !history.view.busy
                            onClicked: saveDialog.open()
                        }
                    }

                    SeriesPlot {
                        id: dayPlot
                        objectName: "historyDayPlot"
                        visible: history.view.isDay
                        width: parent.width
                        height: 220 * screen.s
                        s: screen.s
                        series: history.view.series
                        axisText: history.view.powerAxisText
                        onWidthChanged: history.setPlotSize(dayPlot.width, dayPlot.height)
                        onHeightChanged: history.setPlotSize(dayPlot.width, dayPlot.height)
                        Component.onCompleted: history.setPlotSize(dayPlot.width, dayPlot.height)
                    }
                    HourTicks {
                        visible: history.view.isDay
                        width: parent.width
                        s: screen.s
                        labels: history.view.hourTicks
                    }

                    Row {
                        id: bars
                        objectName: "historyBars"
                        visible: !history.view.isDay
                        width: parent.width
                        height: 220 * screen.s
                        readonly property real slot: bars.width / Math.max(1, barRepeater.count)
                        Repeater {
                            id: barRepeater
                            model: history.bars
                            AbstractButton {
                                id: day
                                required property string label
                                required property double exported
                                required property double solar
                                required property double consumed
                                required property string tip
                                required property string date
                                required property int index
                                objectName: "bar_" + day.index
                                width: bars.slot
                                height: bars.height
                                hoverEnabled: true
                                focusPolicy: Qt.StrongFocus
                                Accessible.name: day.tip
                                ToolTip.visible: day.hovered || day.activeFocus
                                ToolTip.text: day.tip
                                onClicked: history.showDate(day.date)
                                Keys.onReturnPressed: day.clicked()
                                Keys.onEnterPressed: day.clicked()
                                background: HoverFocusBackground {
                                    radius: 6 * screen.s
                                    hovered: day.hovered
                                    focused: day.activeFocus
                                }
                                readonly property real plotHeight: day.height - 20 * screen.s
                                readonly property real barWidth:
                                    Math.max(2, Math.min(14 * screen.s, (day.width - 8 * screen.s) / 3))
                                contentItem: Item {
                                    Row {
                                        anchors.horizontalCenter: parent.horizontalCenter
                                        y: 0
                                        height: day.plotHeight
                                        spacing: 1
                                        Rectangle {
                                            anchors.bottom: parent.bottom
                                            width: day.barWidth
                                            height: Math.max(day.exported > 0 ? 1 : 0, day.exported * day.plotHeight)
                                            radius: Math.min(3 * screen.s, width / 2)
                                            color: AppColors.seriesTone("export_w")
                                        }
                                        Rectangle {
                                            anchors.bottom: parent.bottom
                                            width: day.barWidth
                                            height: Math.max(day.solar > 0 ? 1 : 0, day.solar * day.plotHeight)
                                            radius: Math.min(3 * screen.s, width / 2)
                                            color: AppColors.seriesTone("pv_w")
                                        }
                                        Rectangle {
                                            anchors.bottom: parent.bottom
                                            width: day.barWidth
                                            height: Math.max(day.consumed > 0 ? 1 : 0, day.consumed * day.plotHeight)
                                            radius: Math.min(3 * screen.s, width / 2)
                                            color: AppColors.seriesTone("power_w")
                                        }
                                    }
                                    PlainText {
                                        anchors.bottom: parent.bottom
                                        anchors.horizontalCenter: parent.horizontalCenter
                                        text: day.label
                                        color: AppColors.textFaint
                                        font.pixelSize: 11 * screen.s
                                    }
                                }
                            }
                        }
                    }
                    PlainText {
                        objectName: "aggregatedNote"
                        visible: text.length > 0
                        text: history.view.aggregatedNote
                        color: AppColors.textFaint
                        font.pixelSize: 12 * screen.s
                    }
                }
            }
            Grid {
                id: figures
                objectName: "historyFigures"
                width: page.width
                visible: history.view.hasData
                columns: screen.wide ? 7 : page.width > 700 * screen.s ? 4 : 2
                spacing: 10 * screen.s
                readonly property real cell: (figures.width - (figures.columns - 1) * figures.spacing) / figures.columns
                Repeater {
                    model: [
                        { name: "exported", title: history.view.exportedLabel, value: history.view.exportedText, tip: "" },
                        { name: "solar", title: history.view.solarLabel, value: history.view.solarText, tip: "" },
                        { name: "consumed", title: history.view.consumedLabel, value: history.view.consumedText, tip: "" },
                        { name: "selfConsumed", title: history.view.selfConsumedLabel,
                          value: history.view.selfConsumedText, tip: "" },
                        { name: "imported", title: history.view.importedLabel, value: history.view.importedText, tip: "" },
                        { name: "selfConsumption", title: history.view.selfConsumptionLabel,
                          value: history.view.selfConsumptionText, tip: history.view.selfConsumptionTip },
                        { name: "selfSufficiency", title: history.view.selfSufficiencyLabel,
                          value: history.view.selfSufficiencyText, tip: history.view.selfSufficiencyTip }
                    ]
                    GlassCard {
                        id: figure
                        required property var modelData
                        width: figures.cell
                        radius: 14 * screen.s
                        padding: 12 * screen.s
                        implicitHeight: figureRows.implicitHeight + 2 * figure.padding
                        HoverHandler { id: figureHover }
                        ToolTip.visible: figureHover.hovered && figure.modelData.tip.length > 0
                        ToolTip.text: figure.modelData.tip
                        Column {
                            id: figureRows
                            width: parent.width
                            spacing: 4 * screen.s
                            PlainText {
                                width: parent.width
                                elide: Text.ElideRight
                                text: figure.modelData.title
                                color: AppColors.textSoft
                                font.pixelSize: 12 * screen.s
                            }
                            PlainText {
                                objectName: "figure_" + figure.modelData.name
                                width: parent.width
                                elide: Text.ElideRight
                                text: figure.modelData.value
                                color: AppColors.cyan
                                font.pixelSize: 19 * screen.s
                                font.weight: Font.Bold
                            }
                        }
                    }
                }
            }
            PlainText {
                objectName: "recordedText"
                visible: history.view.hasData
                text: history.view.recordedText
                color: AppColors.textDim
                font.pixelSize: 13 * screen.s
            }

        }
    }

    SaveFileChooser {
        id: saveDialog
        title: history.view.exportLabel
        defaultSuffix: "csv"
        nameFilter: "CSV files (*.csv)"
        onAccepted: file => history.exportCsv(file)
    }
}
