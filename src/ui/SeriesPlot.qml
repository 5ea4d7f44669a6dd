pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Kelvora

// A day's series drawn in their box: a grid of quarter days, the baseline,
// each shown series' lines (and the export's filled area), and the power
// axis' top value. The lines come in the box's own pixels from C++.
Item {
    id: plot
    property real s: Look.scale
    // Entries: key, shown, lines, area (see energy_chart::chartSeries).
    property var series: []
    property string axisText
    clip: true

    Repeater {
        model: 5
        Rectangle {
            id: gridLine
            required property int index
            x: plot.width * gridLine.index / 4
            width: 1
            height: plot.height
            color: AppColors.alpha(AppColors.white, 0.06)
        }
    }
    Rectangle {
        y: plot.height - 1
        width: plot.width
        height: 1
        color: AppColors.rim
    }
    // One shape per series, kept while their number stays: new samples
    // move the lines, they do not make the shapes again.
    Repeater {
        model: plot.series.length
        Shape {
            id: line
            required property int index
            readonly property var entry: plot.series[line.index]
            objectName: "seriesLine_" + line.index
            anchors.fill: parent
            visible: line.entry.shown
            ShapePath {
                strokeColor: "transparent"
                fillColor: AppColors.alpha(AppColors.seriesTone(line.entry.key), 0.18)
                PathMultiline { paths: line.entry.area }
            }
            ShapePath {
                strokeColor: AppColors.seriesTone(line.entry.key)
                strokeWidth: line.entry.key === "export_w" ? 2 : 1.5
                fillColor: "transparent"
                joinStyle: ShapePath.RoundJoin
                PathMultiline { paths: line.entry.lines }
            }
        }
    }
    PlainText {
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: 4 * plot.s
        text: plot.axisText
        color: AppColors.textFaint
        font.pixelSize: 11 * plot.s
    }
}
