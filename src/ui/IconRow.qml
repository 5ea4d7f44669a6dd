import QtQuick
import QtQuick.Layouts
import Kelvora

// A row of a status card: a cyan icon tile, a title with an optional
// subtitle under it, and a short trailing text on the right.
RowLayout {
    id: row
    property real s: Look.scale
    property string iconName
    property string title
    property string titleObjectName
    property string subtitle
    property string subtitleObjectName
    property string trailing
    property string trailingObjectName
    spacing: 12 * row.s

    Rectangle {
        implicitWidth: 38 * row.s
        implicitHeight: 38 * row.s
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
        Layout.fillWidth: true
        Layout.minimumWidth: 0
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
        objectName: row.trailingObjectName
        text: row.trailing
        color: AppColors.alpha(AppColors.white, 0.55)
        font.pixelSize: 12 * row.s
        horizontalAlignment: Text.AlignRight
    }
}
