import QtQuick

// Dark top-to-bottom wash over the backdrop so text stays readable.
// Takes no pointer input.
Rectangle {
    property real topAlpha: 0.55
    property real middleAlpha: 0.25
    property real bottomAlpha: 0.75
    enabled: false
    gradient: Gradient {
        GradientStop { position: 0.0; color: Qt.rgba(0, 0, 0, topAlpha) }
        GradientStop { position: 0.5; color: Qt.rgba(0, 0, 0, middleAlpha) }
        GradientStop { position: 1.0; color: Qt.rgba(0, 0, 0, bottomAlpha) }
    }
}
