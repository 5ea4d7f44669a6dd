pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes

// A line glyph drawn from an SVG path in a 24-unit box, stroked in `tone`
// on every renderer, so the consent colours show even without shaders.
Item {
    id: glyph
    property string path
    property color tone
    property real size: 24
    property real stroke: 1.8
    property color fill: "transparent"

    implicitWidth: glyph.size
    implicitHeight: glyph.size

    Shape {
        width: 24
        height: 24
        antialiasing: true
        transform: Scale { xScale: glyph.width / 24; yScale: glyph.height / 24 }
        ShapePath {
            strokeColor: glyph.tone
            strokeWidth: glyph.stroke
            fillColor: glyph.fill
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.RoundJoin
            PathSvg { path: glyph.path }
        }
    }
}
