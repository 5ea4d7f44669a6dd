pragma ComponentBehavior: Bound
import QtQuick
import Qt5Compat.GraphicalEffects

// One of the outlined line icons under ui/icons, drawn crisply at any scale.
// With `color` set the strokes take that colour where shader effects are
// available; elsewhere the icon keeps its own (white) strokes.
Image {
    id: icon
    property string name
    property real size: 22
    property color color: "transparent"
    width: icon.size
    height: icon.size
    sourceSize.width: icon.size * 2
    sourceSize.height: icon.size * 2
    source: icon.name ? "qrc:/Kelvora/ui/icons/" + icon.name + ".svg" : ""
    fillMode: Image.PreserveAspectFit
    smooth: true
    mipmap: true
    layer.enabled: icon.color.a > 0 && GraphicsInfo.api !== GraphicsInfo.Software
    layer.effect: ColorOverlay { color: icon.color }
}
