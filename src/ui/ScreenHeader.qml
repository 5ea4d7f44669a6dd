import QtQuick
import Kelvora

// Top of a full-window screen: optional back arrow on the left, the brand
// lettering "KELVORA" in the middle and, below it, an optional title.
Item {
    id: header
    property real s: Look.scale
    property bool showBack: true
    property string title
    property string backObjectName: "topBarBack"
    signal back()

    implicitHeight: column.implicitHeight

    BackButton {
        objectName: header.backObjectName
        s: header.s
        visible: header.showBack
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.topMargin: 6 * header.s
        onClicked: header.back()
    }
    Column {
        id: column
        anchors.horizontalCenter: parent.horizontalCenter
        width: parent.width - 2 * 56 * header.s
        spacing: 4 * header.s
        topPadding: 16 * header.s
        bottomPadding: 6 * header.s
        PlainText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "KELVORA"
            color: AppColors.cyan
            font.pixelSize: 18 * header.s
            font.weight: Font.Black
            font.letterSpacing: 4 * header.s
        }
        PlainText {
            objectName: "screenTitle"
            visible: header.title.length > 0
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: header.title
            color: AppColors.white
            elide: Text.ElideRight
            font.pixelSize: 22 * header.s
            font.weight: Font.Bold
        }
    }
}
