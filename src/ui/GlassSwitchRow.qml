import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvora

// A setting on one glass row: title, optional subtitle, a switch at the
// end. `toggled` comes from the user alone (click, Space, Enter on the row).
GlassCard {
    id: row
    property real s: Look.scale
    property string title
    property string subtitle
    property bool checked: false
    property string switchObjectName
    // What the switch does, where the row's title does not say it.
    property string switchTip
    property string titleObjectName
    property string subtitleObjectName
    property color titleColor: AppColors.white
    property real titleSize: 15 * row.s
    signal toggled(bool checked)

    // The owner decides what is shown: after a user's toggle the switch
    // follows `checked` again, so a refused change can roll it back.
    function userToggle(wanted) {
        row.toggled(wanted)
        toggle.checked = Qt.binding(() => row.checked)
    }

    padding: 14 * row.s
    implicitHeight: Math.max(texts.implicitHeight, toggle.implicitHeight) + 2 * row.padding

    RowLayout {
        anchors.fill: parent
        spacing: 12 * row.s
        ColumnLayout {
            id: texts
            Layout.fillWidth: true
            spacing: 2 * row.s
            PlainText {
                objectName: row.titleObjectName
                Layout.fillWidth: true
                text: row.title
                color: row.titleColor
                wrapMode: Text.Wrap
                font.pixelSize: row.titleSize
                font.weight: Font.DemiBold
            }
            PlainText {
                objectName: row.subtitleObjectName
                Layout.fillWidth: true
                visible: row.subtitle.length > 0
                text: row.subtitle
                color: AppColors.textDim
                wrapMode: Text.Wrap
                font.pixelSize: 12.5 * row.s
            }
        }
        Switch {
            id: toggle
            objectName: row.switchObjectName
            checked: row.checked
            focusPolicy: Qt.StrongFocus
            Material.accent: AppColors.cyan
            hoverEnabled: true
            ToolTip.visible: toggle.hovered && row.switchTip.length > 0
            ToolTip.text: row.switchTip
            Accessible.name: row.switchTip.length > 0 ? row.switchTip : row.title
            onToggled: row.userToggle(toggle.checked)
            Keys.onReturnPressed: row.userToggle(!toggle.checked)
            Keys.onEnterPressed: row.userToggle(!toggle.checked)
        }
    }
}
