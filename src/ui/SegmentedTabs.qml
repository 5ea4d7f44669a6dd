pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Kelvora

// A row of equal tabs in one glass track; one is current. Left/Right move
// between them; a tab is chosen by click, Enter or Space. `icons` (names
// under ui/icons, one per label) puts an icon before each label.
FocusScope {
    id: tabs
    property real s: Look.scale
    property var labels: []
    property var icons: []
    property int currentIndex: 0
    property string tabObjectNamePrefix: "tab_"
    signal activated(int index)

    implicitHeight: 46 * tabs.s
    activeFocusOnTab: true
    Accessible.role: Accessible.PageTabList
    Accessible.name: tabs.labels.join(", ")
    Accessible.description: tabs.labels[tabs.currentIndex] ?? ""
    Keys.onLeftPressed: if (tabs.currentIndex > 0) tabs.activated(tabs.currentIndex - 1)
    Keys.onRightPressed: if (tabs.currentIndex < tabs.labels.length - 1) tabs.activated(tabs.currentIndex + 1)

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: AppColors.glass
        border.width: tabs.activeFocus ? 1.5 : 1
        border.color: tabs.activeFocus ? AppColors.cyanOpacity(0.6) : AppColors.rim
    }
    Row {
        anchors.fill: parent
        anchors.margins: 4 * tabs.s
        Repeater {
            model: tabs.labels
            AbstractButton {
                id: tab
                required property string modelData
                required property int index
                readonly property bool current: tab.index === tabs.currentIndex
                objectName: tabs.tabObjectNamePrefix + tab.index
                width: parent.width / Math.max(1, tabs.labels.length)
                height: parent.height
                text: tab.modelData
                hoverEnabled: true
                focusPolicy: Qt.NoFocus
                Accessible.role: Accessible.PageTab
                Accessible.name: tab.modelData
                Accessible.selected: tab.current
                onClicked: tabs.activated(tab.index)
                background: Rectangle {
                    radius: height / 2
                    color: tab.current ? AppColors.cyanOpacity(0.22) : tab.hovered ? AppColors.glass : "transparent"
                    border.width: tab.current ? 1 : 0
                    border.color: AppColors.cyanOpacity(0.7)
                    Behavior on color { ColorAnimation { duration: 160 } }
                }
                contentItem: Item {
                    Row {
                        anchors.centerIn: parent
                        spacing: 6 * tabs.s
                        Icon {
                            anchors.verticalCenter: parent.verticalCenter
                            visible: tab.index < tabs.icons.length
                            name: tab.index < tabs.icons.length ? tabs.icons[tab.index] : ""
                            size: 16 * tabs.s
                            color: tab.current ? AppColors.cyan : "transparent"
                            opacity: tab.current ? 1 : 0.6
                        }
                        PlainText {
                            anchors.verticalCenter: parent.verticalCenter
                            text: tab.text
                            color: tab.current ? AppColors.white : AppColors.textDim
                            font.pixelSize: 13 * tabs.s
                            font.weight: Font.Bold
                            font.letterSpacing: 1
                        }
                    }
                }
            }
        }
    }
    Keys.onReturnPressed: tabs.activated(tabs.currentIndex)
    Keys.onSpacePressed: tabs.activated(tabs.currentIndex)
}
