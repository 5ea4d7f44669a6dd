import QtQuick
import Kelvora

// A label at the left and its value right-aligned. With `labelShare` the two
// split the width and a long value wraps in its part; without, the label
// takes what it needs and the value stays on one line, elided. Children go
// right of the value (a copy button).
Item {
    id: row
    property string label
    property string value
    property string valueName: "value"
    property color valueColor: AppColors.cyan
    property int valueWeight: Font.Normal
    property real labelShare: 0      // 0: the label's own width, one line
    property real valueShare: 1 - row.labelShare
    property real s: Look.scale
    default property alias trailing: trailingRow.data

    readonly property bool split: row.labelShare > 0
    implicitHeight: Math.max(labelText.implicitHeight, valueText.implicitHeight)

    PlainText {
        id: labelText
        objectName: "label"
        anchors.verticalCenter: row.split ? undefined : row.verticalCenter
        width: row.split ? row.width * row.labelShare : implicitWidth
        text: row.label
        color: AppColors.textDim
        elide: row.split ? Text.ElideRight : Text.ElideNone
        font.pixelSize: 14 * row.s
    }
    Row {
        id: trailingRow
        anchors.right: row.right
        spacing: 6 * row.s
    }
    PlainText {
        id: valueText
        objectName: row.valueName
        anchors.verticalCenter: row.split ? undefined : row.verticalCenter
        anchors.right: trailingRow.left
        anchors.rightMargin: trailingRow.width > 0 ? trailingRow.spacing : 0
        width: row.split ? row.width * row.valueShare - (trailingRow.width > 0 ? trailingRow.width + trailingRow.spacing : 0)
                         : Math.min(implicitWidth, row.width - labelText.width - 12 * row.s)
        horizontalAlignment: Text.AlignRight
        wrapMode: row.split ? Text.Wrap : Text.NoWrap
        elide: row.split ? Text.ElideNone : Text.ElideRight
        text: row.value
        color: row.valueColor
        font.pixelSize: 14 * row.s
        font.weight: row.valueWeight
    }
}
