import QtQuick
import QtQuick.Controls
import Kelvora

// A glass pill with a cyan rim and glow. Optional chevron at its right end
// and optional busy spinner in place of the label.
AbstractButton {
    id: pill
    property real s: Look.scale
    property bool chevron: false
    property bool busy: false
    property bool glow: true
    property color accent: AppColors.cyan
    property real fontSize: 16 * s
    property int fontWeight: Font.DemiBold

    implicitWidth: 280
    implicitHeight: 56 * s
    hoverEnabled: true
    // Strong focus is a button's own (off macOS). Said here it made the first
    // start read Qt's whole table of names (0.7 ms) before its first frame.
    Accessible.name: pill.text
    Keys.onReturnPressed: pill.clicked()
    Keys.onEnterPressed: pill.clicked()

    background: Item {
        SoftGlow {
            anchors.fill: parent
            visible: pill.glow
            glowRadius: 14 * pill.s
            spread: 0.1
            cornerRadius: pill.height / 2 + 14 * pill.s
            color: AppColors.alpha(pill.accent, pill.hovered || pill.activeFocus ? 0.38 : 0.22)
            Behavior on color { ColorAnimation { duration: 160 } }
        }
        Rectangle {
            anchors.fill: parent
            radius: height / 2
            border.width: pill.activeFocus ? 2 : 1.2
            border.color: AppColors.alpha(pill.accent, 0.85)
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0.0; color: AppColors.alpha(pill.accent, pill.down ? 0.34 : 0.22) }
                GradientStop { position: 1.0; color: AppColors.alpha(AppColors.white, pill.down ? 0.10 : 0.05) }
            }
        }
    }

    contentItem: Item {
        PlainText {
            anchors.centerIn: parent
            visible: !pill.busy
            text: pill.text
            color: "white"
            font.pixelSize: pill.fontSize
            font.weight: pill.fontWeight
            font.letterSpacing: 0.6
        }
        // Made while busy only: a page has many pills, seldom a busy one.
        Loader {
            anchors.centerIn: parent
            active: pill.busy
            height: parent.height * 0.7
            width: height
            source: "qrc:/Kelvora/ui/PillBusyIndicator.qml"
        }
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            anchors.right: parent.right
            anchors.rightMargin: 10 * pill.s
            visible: pill.chevron
            name: "chevron_right"
            size: 20 * pill.s
            opacity: 0.9
        }
    }
}
