import QtQuick
import Kelvora

// Stands in for a screen that is not built yet; names its path.
Item {
    objectName: "pendingPage"
    property string routePath
    PlainText {
        objectName: "pendingPath"
        anchors.centerIn: parent
        text: parent.routePath
        color: AppColors.white
        font.pixelSize: 22
    }
}
