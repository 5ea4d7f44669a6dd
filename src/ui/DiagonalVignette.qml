import QtQuick
import QtQuick.Shapes

// A dark wash running from the top-left corner to the bottom-right one.
// Takes no pointer input.
Shape {
    id: shade
    property color startColor: Qt.rgba(0, 0, 0, 0.72)
    property color middleColor: Qt.rgba(0.01, 0.03, 0.06, 0.45)
    property color endColor: Qt.rgba(0, 0, 0, 0.8)
    enabled: false
    ShapePath {
        strokeWidth: -1
        fillGradient: LinearGradient {
            x1: 0; y1: 0
            x2: shade.width; y2: shade.height
            GradientStop { position: 0.0; color: shade.startColor }
            GradientStop { position: 0.5; color: shade.middleColor }
            GradientStop { position: 1.0; color: shade.endColor }
        }
        startX: 0; startY: 0
        PathLine { x: shade.width; y: 0 }
        PathLine { x: shade.width; y: shade.height }
        PathLine { x: 0; y: shade.height }
        PathLine { x: 0; y: 0 }
    }
}
