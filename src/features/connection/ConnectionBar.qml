pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Kelvora

// A slim strip floating at the top of the hub pages while the service cannot
// be reached. It moves nothing: it fades in over the page's top margin, above
// the page's header, and goes away by itself after the next answer.
Item {
    id: root
    objectName: "connectionBar"
    property real s: Look.scale
    required property ConnectionModel model
    readonly property bool shown: root.model.view.shown

    implicitHeight: 24 * root.s
    visible: opacity > 0
    opacity: root.model.view.shown ? 1 : 0
    Behavior on opacity { NumberAnimation { duration: 160 } }

    Rectangle {
        id: strip
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(root.width, content.implicitWidth + 28 * root.s)
        height: root.height
        radius: height / 2
        color: AppColors.alpha(AppColors.ink, 0.92)
        border.color: AppColors.alpha(AppColors.warning, 0.55)

        Row {
            id: content
            anchors.centerIn: parent
            spacing: 10 * root.s
            Rectangle {
                width: 8 * root.s; height: width; radius: width / 2
                color: AppColors.warning
                anchors.verticalCenter: parent.verticalCenter
            }
            PlainText {
                id: label
                objectName: "connectionText"
                readonly property real room: root.width - retry.width - 60 * root.s
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, label.room)
                elide: Text.ElideRight
                // The short form where the whole line would be cut.
                text: whole.width <= label.room ? root.model.view.text : root.model.view.shortText
                TextMetrics {
                    id: whole
                    font: label.font
                    text: root.model.view.text
                }
                color: AppColors.white
                font.pixelSize: 12 * root.s
                font.weight: Font.DemiBold
            }
            LinkButton {
                id: retry
                objectName: "connectionRetry"
                anchors.verticalCenter: parent.verticalCenter
                s: root.s
                padding: 2 * root.s
                fontSize: 12 * root.s
                text: root.model.view.retryLabel
                enabled: root.model.view.shown
                onClicked: root.model.retryNow()
                ToolTip.visible: retry.hovered
                ToolTip.delay: 600
                ToolTip.text: root.model.view.retryTip
            }
        }
    }
}
