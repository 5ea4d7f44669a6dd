import QtQuick
import Kelvora

// A value in a fully rounded pill: text and rim in one colour, the text on
// one line and cut with an ellipsis when the pill is narrower than it.
Rectangle {
    id: pill
    property real s: Look.scale
    property string text
    property color tone: AppColors.cyan
    property string textObjectName

    implicitHeight: label.implicitHeight + 10 * pill.s
    implicitWidth: label.implicitWidth + 24 * pill.s
    radius: pill.height / 2
    color: "transparent"
    border.width: 1
    border.color: AppColors.alpha(pill.tone, 0.55)
    PlainText {
        id: label
        objectName: pill.textObjectName
        anchors.fill: parent
        anchors.leftMargin: 12 * pill.s
        anchors.rightMargin: 12 * pill.s
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        text: pill.text
        color: pill.tone
        elide: Text.ElideRight
        maximumLineCount: 1
        font.pixelSize: 13 * pill.s
        font.weight: Font.DemiBold
    }
}
