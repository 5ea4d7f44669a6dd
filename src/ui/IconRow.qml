import QtQuick
import Kelvora

// A row of a status card: a cyan icon tile, a title with an optional
// subtitle under it, and a short trailing text on the right. The lines take
// the width the other two leave.
Item {
    id: row
    property real s: Look.scale
    property string iconName
    property string title
    property string titleObjectName
    property string subtitle
    property string subtitleObjectName
    property string trailing
    property string trailingObjectName
    readonly property var cells: Look.wholePixelCells([tile.width, -1, trailingText.width], 12 * row.s, row.width)
    readonly property real cellHeight: Math.round(row.height)
    implicitHeight: Math.max(tile.height, lines.height, trailingText.height)

    Rectangle {
        id: tile
        x: row.cells[0].start
        y: Math.round((row.cellHeight - tile.height) / 2)
        width: Math.ceil(38 * row.s)
        height: Math.ceil(38 * row.s)
        radius: 10 * row.s
        color: AppColors.cyanOpacity(0.1)
        border.color: AppColors.cyanOpacity(0.3)
        Icon {
            anchors.centerIn: parent
            name: row.iconName
            size: 20 * row.s
            color: AppColors.cyan
        }
    }
    Column {
        id: lines
        x: row.cells[1].start
        y: Math.round((row.cellHeight - lines.height) / 2)
        width: row.cells[1].length
        height: Math.ceil(lines.implicitHeight)
        spacing: 2 * row.s
        PlainText {
            objectName: row.titleObjectName
            width: lines.width
            text: row.title
            color: AppColors.white
            font.pixelSize: 14 * row.s
            font.weight: Font.DemiBold
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        PlainText {
            objectName: row.subtitleObjectName
            width: lines.width
            visible: row.subtitle.length > 0
            text: row.subtitle
            color: AppColors.textDim
            font.pixelSize: 12 * row.s
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
    PlainText {
        id: trailingText
        objectName: row.trailingObjectName
        x: row.cells[2].start
        y: Math.round((row.cellHeight - trailingText.height) / 2)
        width: Math.ceil(trailingText.implicitWidth)
        height: Math.ceil(trailingText.implicitHeight)
        text: row.trailing
        color: AppColors.alpha(AppColors.white, 0.55)
        font.pixelSize: 12 * row.s
        horizontalAlignment: Text.AlignRight
    }
}
