import QtQuick
import QtQuick.Shapes
import Kelvora

// The dark canvas under every page: background colour, a cyan glow from the
// upper left and two blurred orbs. The atmosphere never takes input.
Rectangle {
    id: canvas
    color: AppColors.background
    default property alias content: contentHost.data

    Item {
        id: atmosphere
        objectName: "desktopAtmosphere"
        anchors.fill: parent
        enabled: false
        clip: true

        Shape {
            anchors.fill: parent
            ShapePath {
                strokeWidth: -1
                fillGradient: RadialGradient {
                    centerX: 0; centerY: 0
                    centerRadius: Math.max(canvas.width, canvas.height) * 0.9
                    focalX: 0; focalY: 0
                    GradientStop { position: 0.0; color: AppColors.cyanOpacity(0.16) }
                    GradientStop { position: 1.0; color: "transparent" }
                }
                startX: 0; startY: 0
                PathLine { x: canvas.width; y: 0 }
                PathLine { x: canvas.width; y: canvas.height }
                PathLine { x: 0; y: canvas.height }
                PathLine { x: 0; y: 0 }
            }
        }
        GlowOrb {
            diameter: 520
            color: AppColors.cyan2Opacity(0.16)
            x: canvas.width - diameter * 0.6
            y: -diameter * 0.45
        }
        GlowOrb {
            diameter: 620
            color: AppColors.cyanOpacity(0.14)
            x: -diameter * 0.45
            y: canvas.height - diameter * 0.5
        }
    }

    Item {
        id: contentHost
        anchors.fill: parent
    }
}
