import QtQuick
import Kelvora

// The consent card's line: its icon, "Consent: ", the state in its tone
// (taking the width the others leave) and a chevron.
Item {
    id: row
    property real s: Look.scale
    property string icon
    property string label
    property string value
    property color tone

    readonly property var cells: Look.wholePixelCells(
        [Math.ceil(6 * row.s), stateIcon.width, labelText.width, -1, chevron.width, Math.ceil(4 * row.s)],
        10 * row.s, row.width)
    readonly property real cellHeight: Math.round(row.height)

    Icon {
        id: stateIcon
        x: row.cells[1].start
        y: Math.round((row.cellHeight - stateIcon.height) / 2)
        width: Math.ceil(stateIcon.size)
        height: Math.ceil(stateIcon.size)
        name: row.icon
        size: 22 * row.s
        color: row.tone
    }
    PlainText {
        id: labelText
        x: row.cells[2].start
        y: Math.round((row.cellHeight - labelText.height) / 2)
        width: Math.ceil(labelText.implicitWidth)
        height: Math.ceil(labelText.implicitHeight)
        text: row.label
        color: AppColors.white
        font.pixelSize: 15 * row.s
        font.weight: Font.DemiBold
    }
    PlainText {
        id: valueText
        objectName: "consentValue"
        x: row.cells[3].start
        y: Math.round((row.cellHeight - valueText.height) / 2)
        width: row.cells[3].length
        height: Math.ceil(valueText.implicitHeight)
        text: row.value
        color: row.tone
        font.pixelSize: 15 * row.s
        font.weight: Font.Bold
        elide: Text.ElideRight
    }
    Icon {
        id: chevron
        x: row.cells[4].start
        y: Math.round((row.cellHeight - chevron.height) / 2)
        width: Math.ceil(chevron.size)
        height: Math.ceil(chevron.size)
        name: "chevron_right"
        size: 20 * row.s
        opacity: 0.7
    }
}
