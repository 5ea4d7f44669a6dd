import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import Kelvora

// Frame of the five console sections: the side rail on the left and the
// current section's page in a blurred glass panel beside it.
FocusScope {
    id: shell
    objectName: "shellScreen"
    property var childRoute: ({})
    readonly property string location: Router.location

    Shortcut {
        sequences: ["Ctrl+,"]
        autoRepeat: false
        onActivated: Router.go("/settings")
    }

    Backdrop {
        id: backdrop
        anchors.fill: parent
    }

    Row {
        anchors.fill: parent
        anchors.margins: 14
        spacing: 14

        SideRail {
            id: rail
            width: ShellModel.view.railWidth
            height: parent.height
        }

        GlassCard {
            id: panel
            objectName: "childPanel"
            width: parent.width - rail.width - parent.spacing
            height: parent.height
            radius: 24
            padding: 0
            blurSource: backdrop
            tint: Qt.rgba(0.02, 0.05, 0.09, 0.55)

            Rectangle {
                id: panelMask
                anchors.fill: parent
                radius: panel.radius
                visible: false
            }
            Item {
                anchors.fill: parent
                // Without a GPU there are no shader effects: fall back to a plain clip.
                clip: !panel.effects
                layer.enabled: panel.effects
                layer.effect: OpacityMask { maskSource: panelMask }
                RouteLoader {
                    objectName: "shellChild"
                    anchors.fill: parent
                    route: shell.childRoute
                }
            }
        }
    }

    component SideRail: GlassCard {
        objectName: "sideRail"
        radius: 24
        padding: 16
        blurSource: backdrop
        tint: Qt.rgba(0.03, 0.07, 0.12, 0.6)

        Column {
            id: railColumn
            anchors.fill: parent
            spacing: 6

            RailBrand { width: parent.width }
            Item { width: 1; height: 18 }
            PlainText {
                text: ShellModel.view.sectionLabel
                color: Qt.rgba(1, 1, 1, 0.45)
                font.pixelSize: 11
                font.weight: Font.Bold
                font.letterSpacing: 2
                leftPadding: 8
                bottomPadding: 6
            }
            Repeater {
                model: ShellModel.entries
                RailItem {
                    width: railColumn.width
                    selected: ShellModel.indexForLocation(shell.location) === index
                }
            }
        }
        RailStatusCard {
            width: parent.width
            anchors.bottom: parent.bottom
        }
    }

    component RailBrand: Row {
        spacing: 12
        Rectangle {
            width: 44; height: 44; radius: 12
            color: Qt.rgba(1, 1, 1, 0.06)
            border.color: AppColors.cyanOpacity(0.35)
            Image {
                anchors.fill: parent
                anchors.margins: 4
                source: "qrc:/Kelvora/assets/images/kelvora_brand_icon.png"
                sourceSize: Qt.size(88, 88)
                fillMode: Image.PreserveAspectFit
                smooth: true
                mipmap: true
            }
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            PlainText {
                text: ShellModel.view.brandTitle
                color: AppColors.cyan
                font.pixelSize: 18
                font.weight: Font.Black
                font.letterSpacing: 3
            }
            PlainText {
                text: ShellModel.view.brandSubtitle
                color: Qt.rgba(1, 1, 1, 0.6)
                font.pixelSize: 12
            }
        }
    }

    component RailItem: AbstractButton {
        id: item
        // The roles of a rail entry.
        required property int index
        required property string path
        required property string label
        required property string iconName
        property bool selected: false
        objectName: "railItem_" + path.substring(1)
        height: 46
        hoverEnabled: true
        focusPolicy: Qt.StrongFocus
        onClicked: Router.go(path)
        Keys.onReturnPressed: Router.go(path)
        Keys.onEnterPressed: Router.go(path)
        ToolTip.visible: hovered && false

        background: Item {
            RectangularGlow {
                anchors.fill: fill
                glowRadius: 10
                cornerRadius: fill.radius + glowRadius
                color: AppColors.cyanOpacity(0.16)
                opacity: item.selected ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: 180; easing.type: Easing.OutCubic } }
            }
            Rectangle {
                id: fill
                anchors.fill: parent
                radius: 14
                color: item.hovered && !item.selected ? Qt.rgba(1, 1, 1, 0.05) : "transparent"
                border.width: item.activeFocus ? 2 : 1
                border.color: item.selected ? AppColors.cyanOpacity(0.55)
                                            : (item.activeFocus ? AppColors.cyanOpacity(0.4) : "transparent")
                Behavior on border.color { ColorAnimation { duration: 180; easing.type: Easing.OutCubic } }
                Rectangle {
                    anchors.fill: parent
                    radius: parent.radius
                    opacity: item.selected ? 1 : 0
                    Behavior on opacity { NumberAnimation { duration: 180; easing.type: Easing.OutCubic } }
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0.0; color: AppColors.cyanOpacity(0.24) }
                        GradientStop { position: 1.0; color: AppColors.cyan2Opacity(0.04) }
                    }
                }
            }
        }
        contentItem: Item {
            Icon {
                id: glyph
                anchors.left: parent.left
                anchors.leftMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                name: item.iconName
                size: 20
                opacity: item.selected ? 0.96 : 0.6
                Behavior on opacity { NumberAnimation { duration: 180; easing.type: Easing.OutCubic } }
            }
            PlainText {
                objectName: "railLabel"
                anchors.left: glyph.right
                anchors.leftMargin: 12
                anchors.right: dot.left
                anchors.verticalCenter: parent.verticalCenter
                text: item.label
                color: Qt.rgba(1, 1, 1, item.selected ? 0.96 : 0.62)
                font.pixelSize: 14
                font.weight: item.selected ? Font.ExtraBold : Font.DemiBold
                Behavior on color { ColorAnimation { duration: 180; easing.type: Easing.OutCubic } }
            }
            Rectangle {
                id: dot
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                width: 7; height: 7; radius: 3.5
                color: AppColors.cyan
                visible: item.selected
            }
        }
    }

    component RailStatusCard: GlassCard {
        height: statusColumn.implicitHeight + 2 * padding
        radius: 16
        padding: 14
        tint: Qt.rgba(1, 1, 1, 0.04)
        Column {
            id: statusColumn
            width: parent.width
            spacing: 6
            Row {
                spacing: 8
                Rectangle {
                    width: 8; height: 8; radius: 4
                    color: AppColors.cyan
                    anchors.verticalCenter: parent.verticalCenter
                }
                PlainText {
                    text: ShellModel.view.statusTitle
                    color: "white"
                    font.pixelSize: 13
                    font.weight: Font.Bold
                }
            }
            PlainText {
                width: parent.width
                text: ShellModel.view.statusText
                color: Qt.rgba(1, 1, 1, 0.6)
                font.pixelSize: 12
                wrapMode: Text.Wrap
                lineHeight: 1.15
            }
        }
    }
}
