import QtQuick
import Kelvora

// Shown for a path no route has; names it.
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
