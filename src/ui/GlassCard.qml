pragma ComponentBehavior: Bound
import QtQuick
import Kelvora

// A translucent rounded panel with a faint rim. With `blurSource` set, the
// part of that item behind the card is blurred into the card's background;
// a `glowColor` that is not transparent adds a soft halo around it.
Item {
    id: card
    property real radius: 18
    property color tint: AppColors.glass
    property color borderColor: AppColors.rim
    property real borderWidth: 1
    property color glowColor: "transparent"
    property real glowRadius: 18
    property Item blurSource: null
    // The blur's reach grows with this: the texture is this many times smaller.
    property real blurDownscale: 16
    property real padding: 16
    default property alias content: body.data
    // Shader effects need a GPU scene graph; the software one draws without them.
    readonly property bool effects: GraphicsInfo.api !== GraphicsInfo.Software

    // The glow and the blur are made only for the cards that show them:
    // most cards have neither, and a page holds many cards. (Repeaters, not
    // Loaders: they can make this file's bound components.)
    Repeater {
        model: card.glowColor.a > 0 && card.effects ? 1 : 0
        delegate: SoftGlow {
            width: card.width
            height: card.height
            glowRadius: card.glowRadius
            spread: 0.05
            cornerRadius: card.radius + card.glowRadius
            color: card.glowColor
        }
    }

    // What lies behind the card, drawn small (the blur needs no detail) and
    // blurred into the card's rounded shape by one shader pass.
    Repeater {
        model: card.blurSource !== null && card.effects ? 1 : 0
        delegate: Item {
            width: card.width
            height: card.height
            ShaderEffectSource {
                id: behind
                anchors.fill: parent
                visible: false
                sourceItem: card.blurSource
                live: true
                smooth: true
                textureSize.width: Math.max(1, Math.ceil(card.width / card.blurDownscale))
                textureSize.height: Math.max(1, Math.ceil(card.height / card.blurDownscale))
                sourceRect: card.mapToItem(card.blurSource, 0, 0, card.width, card.height)
            }
            ShaderEffect {
                anchors.fill: parent
                readonly property var source: behind
                readonly property size texel: Qt.size(1 / behind.textureSize.width, 1 / behind.textureSize.height)
                readonly property size itemSize: Qt.size(width, height)
                readonly property real radius: card.radius
                fragmentShader: "qrc:/Kelvora/ui/shaders/glass_blur.frag.qsb"
            }
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: card.radius
        color: card.tint
        border.color: card.borderColor
        border.width: card.borderWidth
    }

    Item {
        id: body
        anchors.fill: parent
        anchors.margins: card.padding
    }
}
