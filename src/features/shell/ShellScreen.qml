pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Kelvora

// Frame of the six console sections: the side rail on the left and the
// current section's page in a blurred glass panel beside it.
FocusScope {
    id: shell
    objectName: "shellScreen"
    property var childRoute: ({})
    readonly property string location: Router.location

    ConnectionModel { id: connection }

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
        id: frame
        anchors.fill: parent
        anchors.margins: 14
        spacing: 14

        GlassCard {
            id: rail
            objectName: "sideRail"
            width: ShellModel.view.railWidth
            height: frame.height
            radius: 24
            padding: 16
            blurSource: backdrop
            tint: AppColors.alpha(AppColors.ink, 0.6)

            Column {
                id: railColumn
                anchors.fill: parent
                spacing: 6

                Row {
                    width: railColumn.width
                    spacing: 12
                    Rectangle {
                        width: 44; height: 44; radius: 12
                        color: AppColors.glass
                        border.color: AppColors.cyanOpacity(0.35)
                        Image {
                            anchors.fill: parent
                            anchors.margins: 4
                            source: Pictures.url("assets/images/kelvora_brand_icon")
                            sourceSize.width: 88
                            sourceSize.height: 88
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
                            color: AppColors.textDim
                            font.pixelSize: 12
                        }
                    }
                }
                Item { width: 1; height: 18 }
                PlainText {
                    text: ShellModel.view.sectionLabel
                    color: AppColors.textFaint
                    font.pixelSize: 11
                    font.weight: Font.Bold
                    font.letterSpacing: 2
                    leftPadding: 8
                    bottomPadding: 6
                }
                // The selected entry's fill, one for all entries.
                Gradient {
                    id: railFill
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0.0; color: AppColors.cyanOpacity(0.24) }
                    GradientStop { position: 1.0; color: AppColors.cyan2Opacity(0.04) }
                }
                Repeater {
                    model: ShellModel.entries
                    AbstractButton {
                        id: item
                        // The roles of a rail entry.
                        required property int index
                        required property string path
                        required property string label
                        required property string iconName
                        readonly property bool selected: ShellModel.indexForLocation(shell.location) === item.index
                        objectName: "railItem_" + item.path.substring(1)
                        width: railColumn.width
                        height: 46
                        hoverEnabled: true
                        focusPolicy: Qt.StrongFocus
                        Accessible.role: Accessible.PageTab
                        Accessible.name: item.label
                        onClicked: Router.go(item.path)
                        Keys.onReturnPressed: Router.go(item.path)
                        Keys.onEnterPressed: Router.go(item.path)

                        // The selected look fades in and out as one: fill,
                        // glow, rim, icon and label follow this one value.
                        property real lit: item.selected ? 1 : 0
                        Behavior on lit { NumberAnimation { duration: 180; easing.type: Easing.OutCubic } }

                        // No ids inside: a control's background and content are deferred.
                        background: Item {
                            SoftGlow {
                                anchors.fill: parent
                                glowRadius: 10
                                cornerRadius: 14 + 10
                                color: AppColors.cyanOpacity(0.16)
                                opacity: item.lit
                            }
                            Rectangle {
                                anchors.fill: parent
                                radius: 14
                                color: item.hovered && !item.selected ? AppColors.alpha(AppColors.white, 0.05) : "transparent"
                                border.width: item.activeFocus ? 2 : 1
                                border.color: AppColors.cyanOpacity(0.55 * item.lit + (item.activeFocus ? 0.4 : 0) * (1 - item.lit))
                                Rectangle {
                                    anchors.fill: parent
                                    radius: 14
                                    opacity: item.lit
                                    gradient: railFill
                                }
                            }
                        }
                        contentItem: Item {
                            // Centred as a row layout centres, halves rounded up.
                            Icon {
                                x: 12
                                y: Math.round((parent.height - height) / 2)
                                name: item.iconName
                                size: 20
                                opacity: 0.6 + 0.36 * item.lit
                            }
                            PlainText {
                                objectName: "railLabel"
                                x: 12 + 20 + 12
                                y: Math.round((parent.height - height) / 2)
                                text: item.label
                                color: AppColors.alpha(AppColors.white, 0.62 + 0.34 * item.lit)
                                font.pixelSize: 14
                                font.weight: item.selected ? Font.ExtraBold : Font.DemiBold
                            }
                            Rectangle {
                                anchors.right: parent.right
                                anchors.rightMargin: 12
                                y: Math.round((parent.height - height) / 2)
                                width: 7
                                height: 7
                                radius: 3.5
                                color: AppColors.cyan
                                visible: item.selected
                            }
                        }
                    }
                }
            }
            GlassCard {
                id: statusCard
                width: railColumn.width
                anchors.bottom: parent.bottom
                height: statusColumn.implicitHeight + 2 * statusCard.padding
                radius: 16
                padding: 14
                tint: AppColors.alpha(AppColors.white, 0.04)
                Column {
                    id: statusColumn
                    width: statusCard.width - 2 * statusCard.padding
                    spacing: 6
                    Row {
                        spacing: 8
                        Rectangle {
                            width: 8; height: 8; radius: 4
                            color: connection.view.statusWarning ? AppColors.warning : AppColors.cyan
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        PlainText {
                            objectName: "railStatusTitle"
                            text: connection.view.statusTitle
                            color: AppColors.white
                            font.pixelSize: 13
                            font.weight: Font.Bold
                        }
                    }
                    PlainText {
                        width: statusColumn.width
                        objectName: "railStatusText"
                        text: connection.view.statusText
                        color: AppColors.textDim
                        font.pixelSize: 12
                        wrapMode: Text.Wrap
                        lineHeight: 1.15
                    }
                }
            }
        }

        GlassCard {
            id: panel
            objectName: "childPanel"
            width: frame.width - rail.width - frame.spacing
            height: frame.height
            radius: 24
            padding: 0
            blurSource: backdrop
            tint: AppColors.alpha(AppColors.inkPanel, 0.55)

            Item {
                anchors.fill: parent
                // Without a GPU there are no shader effects: fall back to a plain clip.
                clip: !panel.effects
                layer.enabled: panel.effects
                layer.effect: RoundedClip { radius: panel.radius }
                RouteLoader {
                    objectName: "shellChild"
                    anchors.fill: parent
                    route: shell.childRoute
                }
            }
            ConnectionBar {
                model: connection
                anchors.top: parent.top
                anchors.topMargin: 4
                anchors.horizontalCenter: parent.horizontalCenter
                width: panel.width - 40
            }
        }
    }
}
