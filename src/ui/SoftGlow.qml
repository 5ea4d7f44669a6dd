pragma ComponentBehavior: Bound
import QtQuick

// A soft halo around a rounded rectangle the size of this item, reaching
// `glowRadius` beyond it. `cornerRadius` is the halo's outer corner (the
// rectangle's own radius plus `glowRadius`). Drawn by one small shader, so
// it needs a GPU scene graph; on the software one it is not even made.
Item {
    id: glow
    property real glowRadius: 10
    property real spread: 0
    property real cornerRadius: glowRadius
    property color color: "white"

    // (A repeater, not a Loader: it can make this file's bound components.)
    Repeater {
        model: glow.GraphicsInfo.api !== GraphicsInfo.Software ? 1 : 0
        delegate: ShaderEffect {
            anchors.fill: parent
            anchors.margins: -glow.glowRadius
            readonly property color color: glow.color
            readonly property size boxSize: Qt.size(glow.width, glow.height)
            readonly property real boxRadius: Math.max(0, glow.cornerRadius - glow.glowRadius)
            readonly property real glowRadius: glow.glowRadius
            readonly property real spread: glow.spread
            fragmentShader: "qrc:/Kelvora/ui/shaders/soft_glow.frag.qsb"
        }
    }
}
