pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Shapes
import Kelvora

// "Today": the day's export power as a filled curve, with solar,
// consumption and battery as further lines a legend shows or hides.
// Hover or arrow keys read the samples under the cursor.
GlassCard {
    id: card
    objectName: "energyChart"
    property real s: Look.scale
    // Keyboard reading position along the day, 0..1; -1 while none.
    property real cursor: -1

    padding: 18 * card.s
    implicitHeight: body.implicitHeight + 2 * card.padding
    activeFocusOnTab: true
    Keys.onLeftPressed: card.cursor = Math.max(0, (card.cursor < 0 ? 0.5 : card.cursor) - 1 / 96)
    Keys.onRightPressed: card.cursor = Math.min(1, (card.cursor < 0 ? 0.5 : card.cursor) + 1 / 96)
    onActiveFocusChanged: if (!card.activeFocus) card.cursor = -1

    EnergyChartModel { id: chart }

    readonly property var tones: ({ export_w: AppColors.cyan, pv_w: AppColors.success,
                                    power_w: AppColors.cyan2, battery_soc: AppColors.seed })

    Column {
        id: body
        width: parent.width
        spacing: 10 * card.s

        // Title at the left, export at the right, and the legend between
        // them where it fits, else on a line of its own under them.
        Item {
            id: header
            width: parent.width
            readonly property real gap: 10 * card.s
            readonly property bool legendInline:
                heading.width + legend.width + exportButton.width + 2 * header.gap <= header.width
            readonly property real lineHeight: Math.max(heading.height, exportButton.height)
            implicitHeight: header.legendInline ? Math.max(header.lineHeight, legend.height)
                                                : header.lineHeight + header.gap / 2 + legend.height
            PlainText {
                id: heading
                y: (header.lineHeight - heading.height) / 2
                text: chart.title
                color: AppColors.white
                font.pixelSize: 17 * card.s
                font.weight: Font.Bold
            }
            Row {
                id: legend
                x: header.legendInline ? exportButton.x - header.gap - legend.width : 0
                y: header.legendInline ? (header.lineHeight - legend.height) / 2 : header.lineHeight + header.gap / 2
                spacing: 6 * card.s
                Repeater {
                    model: chart.series
                    AbstractButton {
                        id: entry
                        required property var modelData
                        objectName: "legend_" + entry.modelData.key
                        text: entry.modelData.label
                        hoverEnabled: true
                        focusPolicy: Qt.StrongFocus
                        padding: 6 * card.s
                        onClicked: chart.toggle(entry.modelData.key)
                        Keys.onReturnPressed: chart.toggle(entry.modelData.key)
                        Keys.onEnterPressed: chart.toggle(entry.modelData.key)
                        ToolTip.visible: entry.hovered
                        ToolTip.text: entry.modelData.shown ? "Hide" : "Show"
                        background: HoverFocusBackground {
                            radius: height / 2
                            hovered: entry.hovered
                            focused: entry.activeFocus
                        }
                        contentItem: Row {
                            spacing: 5 * card.s
                            Rectangle {
                                anchors.verticalCenter: parent.verticalCenter
                                width: 10 * card.s
                                height: width
                                radius: width / 2
                                color: entry.modelData.shown ? card.tones[entry.modelData.key] : "transparent"
                                border.color: card.tones[entry.modelData.key]
                            }
                            PlainText {
                                text: entry.text
                                color: entry.modelData.shown ? AppColors.textSoft : AppColors.textFaint
                                font.pixelSize: 12 * card.s
                            }
                        }
                    }
                }
            }
            LinkButton {
                id: exportButton
                objectName: "exportCsv"
                anchors.right: parent.right
                y: (header.lineHeight - exportButton.height) / 2
                s: card.s
                fontSize: 13 * card.s
                text: chart.exportLabel
                visible: chart.hasTrace
                onClicked: saveDialog.open()
            }
        }

        Item {
            id: plotArea
            objectName: "chartPlot"
            width: parent.width
            height: 180 * card.s
            visible: chart.hasTrace
            clip: true
            onWidthChanged: chart.setPlotSize(plotArea.width, plotArea.height)
            onHeightChanged: chart.setPlotSize(plotArea.width, plotArea.height)
            Component.onCompleted: chart.setPlotSize(plotArea.width, plotArea.height)

            Repeater {
                model: 5
                Rectangle {
                    id: gridLine
                    required property int index
                    x: plotArea.width * gridLine.index / 4
                    width: 1
                    height: plotArea.height
                    color: AppColors.alpha(AppColors.white, 0.06)
                }
            }
            Rectangle {
                y: plotArea.height - 1
                width: plotArea.width
                height: 1
                color: AppColors.rim
            }
            Repeater {
                model: chart.series
                Shape {
                    id: series
                    required property var modelData
                    anchors.fill: parent
                    visible: series.modelData.shown
                    ShapePath {
                        strokeColor: "transparent"
                        fillColor: AppColors.alpha(card.tones[series.modelData.key], 0.18)
                        PathMultiline { paths: series.modelData.area }
                    }
                    ShapePath {
                        strokeColor: card.tones[series.modelData.key]
                        strokeWidth: series.modelData.key === "export_w" ? 2 : 1.5
                        fillColor: "transparent"
                        joinStyle: ShapePath.RoundJoin
                        PathMultiline { paths: series.modelData.lines }
                    }
                }
            }
            PlainText {
                anchors.left: parent.left
                anchors.top: parent.top
                anchors.margins: 4 * card.s
                text: chart.powerAxisText
                color: AppColors.textFaint
                font.pixelSize: 11 * card.s
            }
            Rectangle {
                id: cursorLine
                readonly property real at: hover.hovered ? hover.point.position.x
                                                         : card.cursor >= 0 ? card.cursor * plotArea.width : -1
                visible: cursorLine.at >= 0 && readout.text.length > 0
                x: cursorLine.at
                width: 1
                height: plotArea.height
                color: AppColors.cyanOpacity(0.6)
            }
            PlainText {
                id: readout
                objectName: "chartReadout"
                visible: cursorLine.visible
                x: Math.min(Math.max(0, cursorLine.at + 8 * card.s), plotArea.width - readout.width)
                y: 4 * card.s
                text: cursorLine.at >= 0 ? chart.describeAt(cursorLine.at) : ""
                color: AppColors.white
                font.pixelSize: 12 * card.s
            }
            HoverHandler { id: hover }
        }
        Item {
            width: parent.width
            height: 14 * card.s
            visible: chart.hasTrace
            Repeater {
                model: chart.hourTicks
                PlainText {
                    id: tick
                    required property string modelData
                    required property int index
                    // The last hour ends at the right edge rather than past it.
                    x: plotArea.width * tick.index / 4 - (tick.index === 4 ? tick.width : 0)
                    text: tick.modelData
                    color: AppColors.textFaint
                    font.pixelSize: 11 * card.s
                }
            }
        }
        PlainText {
            objectName: "chartEmpty"
            visible: !chart.hasTrace
            text: chart.emptyText
            color: AppColors.textDim
            font.pixelSize: 14 * card.s
        }
    }

    SaveFileChooser {
        id: saveDialog
        title: chart.exportLabel
        defaultSuffix: "csv"
        nameFilter: "CSV files (*.csv)"
        onAccepted: file => chart.exportCsv(file)
    }
}
