pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Kelvora

// The control screen: automatic mode or a confirmed manual plan for the
// selected hub, with the live surplus and the plan details the backend
// proposes. ControlModel computes every text and rule; this file lays them
// out and forwards input. Keys: 1–4 choose a plan, arrows move the power,
// Enter confirms.
FocusScope {
    id: screen
    objectName: "controlScreen"

    readonly property real s: Look.scale
    readonly property real pad: 22 * screen.s
    readonly property real gap: 14 * screen.s

    focus: true

    ControlModel {
        id: control
        onThumbsUp: (text) => {
            thumbs.message = text
            thumbs.open()
        }
    }

    Keys.onPressed: (event) => {
        if (event.isAutoRepeat && event.key !== Qt.Key_Left && event.key !== Qt.Key_Right)
            return
        if (event.key >= Qt.Key_1 && event.key <= Qt.Key_4) {
            control.choosePlan(event.key - Qt.Key_1)
            event.accepted = true
        } else if (event.key === Qt.Key_Left || event.key === Qt.Key_Right) {
            control.nudgePower(event.key === Qt.Key_Left ? -0.05 : 0.05)
            event.accepted = true
        } else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
            control.confirm()
            event.accepted = true
        }
    }

    Flickable {
        id: flick
        objectName: "controlFlick"
        anchors.fill: parent
        clip: true
        contentWidth: flick.width
        contentHeight: page.implicitHeight + 2 * screen.pad
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        Column {
            id: page
            width: Math.min(flick.width - 2 * screen.pad, Look.maxContentWidth * screen.s)
            x: (flick.width - page.width) / 2
            y: screen.pad
            spacing: screen.gap

            ScreenHeader {
                width: page.width
                showBack: false
                title: control.view.title
            }
            PlainText {
                objectName: "deviceLabel"
                width: page.width
                horizontalAlignment: Text.AlignHCenter
                text: control.view.deviceText
                color: AppColors.textDim
                font.pixelSize: 13 * screen.s
                elide: Text.ElideRight
            }
            NoticeLine {
                objectName: "controlNotice"
                width: page.width
                text: control.view.noticeText
            }

            GlassSwitchRow {
                id: surplus
                objectName: "surplusCard"
                width: page.width
                title: control.view.surplusText
                titleColor: AppColors.cyan
                titleSize: 28 * screen.s
                titleObjectName: "surplusText"
                subtitle: control.view.updatedText
                subtitleObjectName: "updatedText"
                checked: control.view.autoOn
                switchObjectName: "autoSwitch"
                switchTip: control.view.modeTip
                enabled: control.view.modeEnabled
                onToggled: (checked) => control.setAuto(checked)
            }

            SegmentedTabs {
                objectName: "planTabs"
                width: page.width
                labels: control.view.tabLabels
                icons: control.view.tabIcons
                currentIndex: control.view.plan
                tabObjectNamePrefix: "planTab_"
                enabled: control.view.tabsEnabled
                opacity: control.view.manual ? 1 : 0.45
                onActivated: (index) => control.choosePlan(index)
            }

            DetailsCard { width: page.width }
            ControlTimeline { width: page.width; controlModel: control }
            ConfirmBar { width: page.width }
        }
    }

    ThumbsUpDialog {
        id: thumbs
        objectName: "thumbsUpDialog"
        showButton: false
    }

    component DetailsCard: GlassCard {
        id: details
        objectName: "detailsCard"
        implicitHeight: detailsColumn.implicitHeight + 2 * details.padding
        radius: 18 * screen.s
        padding: 18 * screen.s
        opacity: control.view.manual ? 1 : 0.55

        Column {
            id: detailsColumn
            width: parent.width
            spacing: 8 * screen.s

            Item {
                width: detailsColumn.width
                height: Math.max(detailsTitle.implicitHeight, commandText.implicitHeight)
                PlainText {
                    id: detailsTitle
                    objectName: "detailsTitle"
                    width: parent.width - commandText.width - 10 * screen.s
                    text: control.view.detailsTitle
                    color: AppColors.white
                    wrapMode: Text.Wrap
                    font.pixelSize: 18 * screen.s
                    font.weight: Font.Bold
                }
                PlainText {
                    id: commandText
                    objectName: "commandText"
                    anchors.right: parent.right
                    visible: control.view.commandText.length > 0
                    width: commandText.visible ? commandText.implicitWidth : 0
                    text: control.view.commandText
                    color: control.view.commandText === "applied" ? AppColors.success : AppColors.textDim
                    font.pixelSize: 12 * screen.s
                    font.weight: Font.DemiBold
                }
            }
            PlainText {
                objectName: "detailsSubtitle"
                width: detailsColumn.width
                text: control.view.detailsSubtitle
                color: AppColors.textDim
                wrapMode: Text.Wrap
                font.pixelSize: 13 * screen.s
            }
            Item {
                width: detailsColumn.width
                height: powerHeading.implicitHeight
                PlainText {
                    id: powerHeading
                    text: control.view.powerHeading
                    color: AppColors.textSoft
                    font.pixelSize: 14 * screen.s
                }
                PlainText {
                    objectName: "powerLabel"
                    anchors.right: parent.right
                    text: control.view.powerLabel
                    color: AppColors.cyan
                    font.pixelSize: 14 * screen.s
                    font.weight: Font.Bold
                }
            }
            GlassSlider {
                id: slider
                objectName: "powerSlider"
                width: detailsColumn.width
                from: 0
                to: 1
                value: control.view.sliderValue
                enabled: control.view.sliderEnabled
                Accessible.name: control.view.powerHeading
                Accessible.description: control.view.powerLabel
                onMoved: control.movePower(slider.value)
            }
            Item {
                width: detailsColumn.width
                height: gain.implicitHeight
                PlainText {
                    id: gain
                    objectName: "gainLabel"
                    width: parent.width / 2
                    text: control.view.gainLabel
                    color: AppColors.textSoft
                    elide: Text.ElideRight
                    font.pixelSize: 13 * screen.s
                }
                PlainText {
                    objectName: "chargeLabel"
                    anchors.right: parent.right
                    width: parent.width / 2
                    horizontalAlignment: Text.AlignRight
                    text: control.view.chargeLabel
                    color: AppColors.textSoft
                    elide: Text.ElideRight
                    font.pixelSize: 13 * screen.s
                }
            }
            PlainText {
                objectName: "remainingLabel"
                width: detailsColumn.width
                horizontalAlignment: Text.AlignHCenter
                text: control.view.remainingLabel
                color: AppColors.textDim
                font.pixelSize: 13 * screen.s
            }
        }
    }

    // The last AI action; it reacts to a tap but leads nowhere.

    component ConfirmBar: Item {
        id: bar
        implicitHeight: 64 * screen.s

        // The mode tile: its glow breathes in automatic mode.
        AbstractButton {
            id: tile
            objectName: "modeTile"
            width: bar.height
            height: bar.height
            enabled: control.view.modeEnabled
            focusPolicy: Qt.StrongFocus
            hoverEnabled: true
            ToolTip.visible: tile.hovered
            ToolTip.text: control.view.modeTip
            Accessible.name: control.view.modeTip
            Keys.onReturnPressed: (event) => { control.toggleAuto(); event.accepted = true }
            Keys.onEnterPressed: (event) => { control.toggleAuto(); event.accepted = true }
            onClicked: control.toggleAuto()

            property real pulse
            SequentialAnimation on pulse {
                id: pulsing
                objectName: "modePulse"
                // Only while it can be seen: a hidden or inactive window draws
                // nothing, and without a GPU the glow it drives is not drawn.
                // The tile's own graphics info: an animation is not an item,
                // so its own would never know the window's renderer.
                running: control.view.autoOn && tile.visible && tile.Window.active
                         && tile.GraphicsInfo.api !== GraphicsInfo.Software
                loops: Animation.Infinite
                NumberAnimation { from: 0; to: 1; duration: 1200; easing.type: Easing.InOutSine }
                NumberAnimation { from: 1; to: 0; duration: 1200; easing.type: Easing.InOutSine }
            }

            GlassCard {
                anchors.fill: tile
                radius: 16 * screen.s
                padding: 3 * screen.s
                tint: AppColors.ink
                borderWidth: tile.activeFocus ? 2 : 1
                borderColor: AppColors.cyanOpacity(tile.activeFocus ? 0.8 : 0.4)
                glowRadius: 14 * screen.s
                glowColor: AppColors.cyanOpacity(control.view.autoOn ? 0.12 + 0.22 * tile.pulse : 0.04)
                // Eases the switch on and off; while pulsing the glow follows
                // the pulse itself (an easing restarted on every frame).
                Behavior on glowColor {
                    enabled: !pulsing.running
                    ColorAnimation { duration: 220 }
                }

                Image {
                    anchors.fill: parent
                    source: Pictures.url("assets/images/ai_auto_on_btn")
                    fillMode: Image.PreserveAspectFit
                    smooth: true
                    mipmap: true
                }
                Rectangle {
                    objectName: "modeTileVeil"
                    anchors.fill: parent
                    radius: 12 * screen.s
                    color: AppColors.alpha(AppColors.black, 0.45)
                    visible: control.view.manual
                }
                Spinner {
                    anchors.centerIn: parent
                    visible: control.view.busy
                    running: control.view.busy
                }
            }
        }

        PillButton {
            id: confirmButton
            objectName: "confirmButton"
            anchors.left: tile.right
            anchors.leftMargin: screen.gap
            anchors.right: bar.right
            anchors.verticalCenter: bar.verticalCenter
            implicitHeight: 56 * screen.s
            text: control.view.confirmLabel
            enabled: control.view.confirmEnabled
            busy: control.view.busy
            glow: control.view.confirmEnabled
            opacity: control.view.confirmEnabled || control.view.busy ? 1 : 0.45
            onClicked: control.confirm()
        }
    }
}
