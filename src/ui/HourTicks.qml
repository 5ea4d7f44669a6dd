pragma ComponentBehavior: Bound
import QtQuick
import Kelvora

// The hours under a day's plot, evenly spread over its width; the last one
// ends at the right edge rather than past it.
Item {
    id: ticks
    property real s: Look.scale
    property var labels: []
    implicitHeight: 14 * ticks.s
    Repeater {
        model: ticks.labels
        PlainText {
            id: tick
            required property string modelData
            required property int index
            readonly property int last: ticks.labels.length - 1
            x: ticks.width * tick.index / Math.max(1, tick.last) - (tick.index === tick.last ? tick.width : 0)
            text: tick.modelData
            color: AppColors.textFaint
            font.pixelSize: 11 * ticks.s
        }
    }
}
