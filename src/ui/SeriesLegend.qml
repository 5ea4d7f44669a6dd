pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Kelvora

// One toggle per series (its colour and label): a click, Enter or Space
// shows or hides it.
Row {
    id: legend
    property real s: Look.scale
    // Entries: key, label, shown.
    property var series: []
    signal toggled(string key)
    spacing: 6 * legend.s

    // Repeated over the count, each entry reading its own: a toggle or new
    // data changes the entries in place, and the keyboard stays where it is.
    Repeater {
        model: legend.series.length
        AbstractButton {
            id: entry
            required property int index
            readonly property var modelData: legend.series[entry.index]
            objectName: "legend_" + entry.modelData.key
            text: entry.modelData.label
            hoverEnabled: true
            focusPolicy: Qt.StrongFocus
            padding: 6 * legend.s
            Accessible.name: (entry.modelData.shown ? "Hide " : "Show ") + entry.modelData.label
            onClicked: legend.toggled(entry.modelData.key)
            Keys.onReturnPressed: legend.toggled(entry.modelData.key)
            Keys.onEnterPressed: legend.toggled(entry.modelData.key)
            ToolTip.visible: entry.hovered
            ToolTip.text: entry.modelData.shown ? "Hide" : "Show"
            background: HoverFocusBackground {
                radius: height / 2
                hovered: entry.hovered
                focused: entry.activeFocus
            }
            contentItem: Row {
                spacing: 5 * legend.s
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 10 * legend.s
                    height: width
                    radius: width / 2
                    color: entry.modelData.shown ? AppColors.seriesTone(entry.modelData.key) : "transparent"
                    border.color: AppColors.seriesTone(entry.modelData.key)
                }
                PlainText {
                    text: entry.text
                    color: entry.modelData.shown ? AppColors.textSoft : AppColors.textFaint
                    font.pixelSize: 12 * legend.s
                }
            }
        }
    }
}
