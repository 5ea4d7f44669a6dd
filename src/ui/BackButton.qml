import QtQuick
import QtQuick.Controls
import Kelvora

// The round back arrow of every full-window screen. Alt+Left and the
// platform's Back key press it while it is shown.
ToolButton {
    id: back
    property real s: Look.scale
    property string tip: "Back"
    property string iconName: "arrow_back"
    property real iconSize: 22 * back.s

    implicitWidth: 44 * back.s
    implicitHeight: 44 * back.s
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    Keys.onReturnPressed: back.clicked()
    Keys.onEnterPressed: back.clicked()
    ToolTip.visible: back.hovered
    ToolTip.text: back.tip
    Accessible.name: back.tip
    contentItem: Icon { name: back.iconName; size: back.iconSize }
    background: HoverFocusBackground {
        radius: width / 2
        hovered: back.hovered
        focused: back.activeFocus
    }

    Shortcut {
        sequences: ["Alt+Left", "Back"]
        enabled: back.visible && back.enabled
        onActivated: back.clicked()
    }
}
