import QtQuick
import QtQuick.Shapes

// A filled disc whose colour fades out into a wide soft halo.
Shape {
    id: orb
    property real diameter: 400
    property color color: "cyan"
    width: diameter
    height: diameter
    enabled: false
    ShapePath {
        strokeWidth: -1
        fillGradient: RadialGradient {
            centerX: orb.diameter / 2; centerY: orb.diameter / 2
            focalX: centerX; focalY: centerY
            centerRadius: orb.diameter / 2
            GradientStop { position: 0.0; color: orb.color }
            GradientStop { position: 0.45; color: Qt.rgba(orb.color.r, orb.color.g, orb.color.b, orb.color.a * 0.6) }
            GradientStop { position: 1.0; color: "transparent" }
        }
        startX: orb.diameter / 2; startY: 0
        PathArc { x: orb.diameter / 2; y: orb.diameter; radiusX: orb.diameter / 2; radiusY: orb.diameter / 2 }
        PathArc { x: orb.diameter / 2; y: 0; radiusX: orb.diameter / 2; radiusY: orb.diameter / 2 }
    }
}
