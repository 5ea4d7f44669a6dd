import QtQuick
import QtQuick.Shapes
import Kelvora

// A cyan arc. While `running` (and shown) it turns; otherwise it shows
// `progress` of a circle still, as a pull-to-refresh gauge does.
Item {
    id: spinner
    property real s: Look.scale
    property bool running: false
    property real progress: 0.8

    implicitWidth: 28 * spinner.s
    implicitHeight: implicitWidth

    Shape {
        anchors.fill: parent
        ShapePath {
            strokeWidth: 2.5
            strokeColor: AppColors.cyan
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: spinner.width / 2
                centerY: spinner.height / 2
                radiusX: spinner.width / 2 - 2
                radiusY: spinner.height / 2 - 2
                startAngle: -90
                sweepAngle: 360 * spinner.progress
            }
        }
        // Turns only while it runs and is seen: an idle window draws nothing.
        RotationAnimator on rotation {
            running: spinner.running && spinner.visible
            from: 0
            to: 360
            duration: 900
            loops: Animation.Infinite
        }
    }
}
