pragma ComponentBehavior: Bound
import QtQuick
import Kelvora

// One of the outlined line icons (drawn from art/icons at build time), shown
// crisply at any scale. With `color` set the strokes take that colour where
// shader effects are available; elsewhere the icon keeps its own strokes.
Item {
    id: icon
    property string name
    property real size: 22
    property color color: "transparent"
    readonly property bool tinted: icon.color.a > 0 && GraphicsInfo.api !== GraphicsInfo.Software
    implicitWidth: icon.size
    implicitHeight: icon.size
    width: icon.size
    height: icon.size

    Image {
        id: picture
        anchors.fill: parent
        visible: !icon.tinted
        // Set whole: width and height set apart read the picture twice. (The
        // linter does not know the size converts to whole pixels.)
        sourceSize: Qt.size(icon.size * 2, icon.size * 2) // qmllint disable type
        source: icon.name ? Pictures.url("ui/icons/" + icon.name) : ""
        fillMode: Image.PreserveAspectFit
        smooth: true
        mipmap: true
    }
    // Reads the picture's texture directly: no layer, no extra render pass.
    // Made only for a tinted icon, as most are not (a repeater, not a
    // Loader: it can make this file's bound components).
    Repeater {
        model: icon.tinted ? 1 : 0
        delegate: ShaderEffect {
            width: icon.width
            height: icon.height
            readonly property Image source: picture
            readonly property color color: icon.color
            fragmentShader: "qrc:/Kelvora/ui/shaders/tint.frag.qsb"
        }
    }
}
