import QtQuick
import Kelvora

// One line over a page's figures saying they are not live ("Hub offline
// since 14:02 (2 h)"): an amber dot and the words. Hidden while empty.
Row {
    id: line
    property real s: Look.scale
    property string text

    visible: line.text.length > 0
    spacing: 8 * line.s
    Rectangle {
        width: 8 * line.s
        height: width
        radius: width / 2
        anchors.verticalCenter: parent.verticalCenter
        color: AppColors.warning
    }
    PlainText {
        objectName: "noticeText"
        width: line.width - 16 * line.s
        text: line.text
        color: AppColors.warning
        font.pixelSize: 14 * line.s
        font.weight: Font.DemiBold
        elide: Text.ElideRight
    }
}
