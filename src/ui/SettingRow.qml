pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvora

// One line of a settings list: optional icon, the label filling the row,
// then what trails it (a cyan value, a switch, items given as children) and
// an optional chevron. Tappable (click, Enter, Space) only when `tappable`.
// `switchToggled` comes from the user alone; afterwards the switch follows
// `switchOn` again, so the owner decides what it shows.
AbstractButton {
    id: row
    property real s: Look.scale
    property string iconName
    property string label
    property string value
    property string valueObjectName
    property bool hasSwitch: false
    property bool switchOn: false
    property string switchObjectName
    property bool chevron: false
    property bool tappable: false
    default property alias trailing: extra.data
    signal switchToggled(bool on)

    function userToggle(wanted) {
        row.switchToggled(wanted)
        toggle.checked = Qt.binding(() => row.switchOn)
    }

    implicitHeight: Math.max(48 * row.s, layout.implicitHeight + 16 * row.s)
    hoverEnabled: row.tappable
    focusPolicy: row.tappable ? Qt.StrongFocus : Qt.NoFocus
    Accessible.name: row.value.length > 0 ? row.label + " " + row.value : row.label
    Keys.onReturnPressed: if (row.tappable) row.clicked()
    Keys.onEnterPressed: if (row.tappable) row.clicked()
    background: HoverFocusBackground {
        radius: 10 * row.s
        hovered: row.tappable && row.hovered
        focused: row.activeFocus
    }
    RowLayout {
        id: layout
        anchors.fill: parent
        anchors.leftMargin: 8 * row.s
        anchors.rightMargin: 8 * row.s
        spacing: 10 * row.s
        Icon {
            visible: row.iconName.length > 0
            Layout.preferredWidth: 20 * row.s
            Layout.preferredHeight: 20 * row.s
            name: row.iconName
            size: 20 * row.s
            color: AppColors.cyan
        }
        PlainText {
            Layout.fillWidth: true
            text: row.label
            color: AppColors.textSoft
            wrapMode: Text.Wrap
            font.pixelSize: 15 * row.s
        }
        PlainText {
            objectName: row.valueObjectName
            visible: row.value.length > 0
            Layout.maximumWidth: row.width * 0.55
            text: row.value
            color: AppColors.cyan
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: 15 * row.s
            font.weight: Font.DemiBold
        }
        Item {
            id: extra
            visible: extra.children.length > 0
            implicitWidth: extra.childrenRect.width
            implicitHeight: extra.childrenRect.height
        }
        Switch {
            id: toggle
            objectName: row.switchObjectName
            visible: row.hasSwitch
            checked: row.switchOn
            focusPolicy: Qt.StrongFocus
            Accessible.name: row.label
            Material.accent: AppColors.cyan
            onToggled: row.userToggle(toggle.checked)
            Keys.onReturnPressed: row.userToggle(!toggle.checked)
            Keys.onEnterPressed: row.userToggle(!toggle.checked)
        }
        Icon {
            visible: row.chevron
            Layout.preferredWidth: 20 * row.s
            Layout.preferredHeight: 20 * row.s
            name: "chevron_right"
            size: 20 * row.s
            opacity: 0.7
        }
    }
}
