pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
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
    // Reached by Tab, the card says so: the arrow keys now read it.
    borderColor: card.activeFocus ? AppColors.cyanOpacity(0.6) : AppColors.rim
    borderWidth: card.activeFocus ? 1.5 : 1
    Accessible.role: Accessible.Chart
    Accessible.name: chart.view.title
    Keys.onLeftPressed: card.cursor = Math.max(0, (card.cursor < 0 ? 0.5 : card.cursor) - 1 / 96)
    Keys.onRightPressed: card.cursor = Math.min(1, (card.cursor < 0 ? 0.5 : card.cursor) + 1 / 96)
    onActiveFocusChanged: if (!card.activeFocus) card.cursor = -1

    EnergyChartModel { id: chart }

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
                text: chart.view.title
                color: AppColors.white
                font.pixelSize: 17 * card.s
                font.weight: Font.Bold
            }
            SeriesLegend {
                id: legend
                x: header.legendInline ? exportButton.x - header.gap - legend.width : 0
                y: header.legendInline ? (header.lineHeight - legend.height) / 2 : header.lineHeight + header.gap / 2
                s: card.s
                series: chart.view.series
                onToggled: key => chart.toggle(key)
            }
            LinkButton {
                id: exportButton
                objectName: "exportCsv"
                anchors.right: parent.right
                y: (header.lineHeight - exportButton.height) / 2
                s: card.s
                fontSize: 13 * card.s
                text: chart.view.exportLabel
                visible: chart.view.hasTrace
                onClicked: saveDialog.open()
            }
        }

        Item {
            id: plotArea
            objectName: "chartPlot"
            width: parent.width
            height: 180 * card.s
            visible: chart.view.hasTrace
            clip: true
            onWidthChanged: chart.setPlotSize(plotArea.width, plotArea.height)
            onHeightChanged: chart.setPlotSize(plotArea.width, plotArea.height)
            Component.onCompleted: chart.setPlotSize(plotArea.width, plotArea.height)

            SeriesPlot {
                objectName: "chartLines"
                anchors.fill: parent
                s: card.s
                series: chart.view.series
                axisText: chart.view.powerAxisText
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
        HourTicks {
            width: parent.width
            s: card.s
            visible: chart.view.hasTrace
            labels: chart.view.hourTicks
        }
        PlainText {
            objectName: "chartEmpty"
            visible: !chart.view.hasTrace
            text: chart.view.emptyText
            color: AppColors.textDim
            font.pixelSize: 14 * card.s
        }
    }

    SaveFileChooser {
        id: saveDialog
        title: chart.view.exportLabel
        defaultSuffix: "csv"
        nameFilter: "CSV files (*.csv)"
        onAccepted: file => chart.exportCsv(file)
    }
}
