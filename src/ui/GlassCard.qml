pragma ComponentBehavior: Bound
import QtQuick
import Qt5Compat.GraphicalEffects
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
    property real blurRadius: 48
    property real padding: 16
    default property alias content: body.data
    // Shader effects need a GPU scene graph; the software one draws without them.
    readonly property bool effects: GraphicsInfo.api !== GraphicsInfo.Software

    RectangularGlow {
        anchors.fill: parent
        visible: card.glowColor.a > 0 && card.effects
        glowRadius: card.glowRadius
        spread: 0.05
        cornerRadius: card.radius + glowRadius
        color: card.glowColor
    }

    Rectangle {
        id: blurMask
        anchors.fill: parent
        radius: card.radius
        visible: false
    }
    Item {
        id: blurLayer
        anchors.fill: parent
        visible: card.blurSource !== null && card.effects
        layer.enabled: visible
        layer.effect: OpacityMask { maskSource: blurMask }
        ShaderEffectSource {
            id: behind
            anchors.fill: parent
            visible: false
            sourceItem: card.blurSource
            live: true
            sourceRect: card.blurSource ? card.mapToItem(card.blurSource, 0, 0, card.width, card.height)
                                        : Qt.rect(0, 0, 0, 0)
        }
        FastBlur {
            anchors.fill: parent
            source: behind
            radius: card.blurRadius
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
