import QtQuick

// A layer effect that keeps its item's pixels inside a rounded rectangle:
// `layer.effect: RoundedClip { radius: 24 }`.
ShaderEffect {
    property var source
    property real radius: 0
    readonly property size itemSize: Qt.size(width, height)
    fragmentShader: "qrc:/Kelvora/ui/shaders/rounded_clip.frag.qsb"
}
