import QtQuick
import QtQuick.Controls
import Kelvora

// A round button that shows only an icon; its tip says what it does, on
// hover and to a screen reader.
ToolButton {
    id: button
    property real s: Look.scale
    property string tip
    property string iconName
    property real iconSize: 22 * button.s

    implicitWidth: 44 * button.s
    implicitHeight: 44 * button.s
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    Keys.onReturnPressed: button.clicked()
    Keys.onEnterPressed: button.clicked()
    ToolTip.visible: button.hovered
    ToolTip.text: button.tip
    Accessible.name: button.tip
    contentItem: Icon { name: button.iconName; size: button.iconSize }
    background: HoverFocusBackground {
        radius: width / 2
        hovered: button.hovered
        focused: button.activeFocus
    }
}
