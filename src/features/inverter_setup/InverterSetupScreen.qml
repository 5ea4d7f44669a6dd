pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Kelvora

// Inverter LAN setup: the hub's state, what its LAN scan found, the inverter
// families to pick by hand, and Save. InverterSetupModel holds every rule and
// text; this file lays them out and forwards input.
FocusScope {
    id: screen
    objectName: "inverterSetupScreen"
    property var deviceId
    readonly property real s: Look.scale
    readonly property real pad: 22 * screen.s

    focus: true

    InverterSetupModel {
        id: setup
        routeDeviceId: screen.deviceId ?? ""
    }
    Component.onCompleted: setup.refresh()

    // A focused control handles its own keys first; what it leaves reaches here.
    Keys.onReturnPressed: (event) => setup.saveFromKeyboard(event.isAutoRepeat)
    Keys.onEnterPressed: (event) => setup.saveFromKeyboard(event.isAutoRepeat)
    Keys.onEscapePressed: (event) => { if (!event.isAutoRepeat) setup.back() }
    Keys.onUpPressed: setup.moveChoice(-1)
    Keys.onDownPressed: setup.moveChoice(1)
    Shortcut {
        sequences: ["F5"]
        autoRepeat: false
        onActivated: setup.refresh()
    }

    Backdrop {
        anchors.fill: parent
    }

    Flickable {
        id: flick
        objectName: "inverterSetupFlick"
        anchors.fill: parent
        contentWidth: flick.width
        contentHeight: page.implicitHeight + 2 * screen.pad
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        Column {
            id: page
            x: (flick.width - page.width) / 2
            y: screen.pad / 2
            width: Math.min(flick.width - 2 * screen.pad, 620 * screen.s)
            spacing: 14 * screen.s

            ScreenHeader {
                width: page.width
                backObjectName: "inverterSetupBack"
                title: setup.view.title
                onBack: setup.back()
            }
            PlainText {
                objectName: "deviceIdText"
                width: page.width
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
                text: setup.view.deviceText
                color: setup.view.hasDevice ? AppColors.cyan : AppColors.textDim
                font.pixelSize: 15 * screen.s
                font.weight: Font.DemiBold
            }

            Panel {
                title: setup.view.hubHeadline
                titleName: "hubHeadline"
                Copy { objectName: "hubBody"; text: setup.view.hubBody }
                LabelValueRow {
                    width: parent ? parent.width : 0
                    label: setup.view.currentSourceLabel
                    value: setup.view.currentSource
                    valueName: "currentSource"
                    valueWeight: Font.Bold
                }
                LabelValueRow {
                    width: parent ? parent.width : 0
                    label: setup.view.hubTransportLabel
                    value: setup.view.hubTransport
                    valueName: "hubTransport"
                    valueWeight: Font.Bold
                }
            }

            Panel {
                title: setup.view.discoveryTitle
                titleName: "discoveryTitle"
                Copy { objectName: "discoveryLead"; text: setup.view.discoveryLead }
                Item {
                    id: statusRow
                    width: parent.width
                    implicitHeight: Math.max(refresh.implicitHeight, statusLine.implicitHeight)
                    Spinner {
                        id: statusSpinner
                        anchors.verticalCenter: statusRow.verticalCenter
                        width: 20 * screen.s
                        height: 20 * screen.s
                        visible: setup.view.loading
                        running: setup.view.loading
                    }
                    Icon {
                        anchors.verticalCenter: statusRow.verticalCenter
                        visible: !setup.view.loading
                        name: "lan_cyan"
                        size: 20 * screen.s
                    }
                    PlainText {
                        id: statusLine
                        objectName: "discoveryStatus"
                        anchors.verticalCenter: statusRow.verticalCenter
                        x: statusSpinner.width + 10 * screen.s
                        width: refresh.x - statusLine.x - 10 * screen.s
                        elide: Text.ElideRight
                        text: setup.view.discoveryLine
                        color: AppColors.textSoft
                        font.pixelSize: 14 * screen.s
                    }
                    LinkButton {
                        id: refresh
                        objectName: "refreshButton"
                        anchors.verticalCenter: statusRow.verticalCenter
                        x: statusRow.width - refresh.width
                        text: setup.view.refreshLabel
                        enabled: !setup.view.loading
                        opacity: refresh.enabled ? 1 : 0.45
                        onClicked: setup.refresh()
                    }
                }
                Copy {
                    objectName: "scanningText"
                    visible: setup.view.scanning
                    text: setup.view.scanningText
                    color: AppColors.cyan2
                }
                Copy {
                    objectName: "loadError"
                    visible: setup.view.loadError.length > 0
                    text: setup.view.loadError
                    color: AppColors.loadFailed
                }
                Repeater {
                    model: setup.discovered
                    delegate: SourceOption {
                        id: found
                        objectName: "discoveredOption" + found.index
                        onClicked: setup.chooseDiscovered(found.index)
                    }
                }
            }

            Panel {
                title: setup.view.manualPanelTitle
                titleName: "manualTitle"
                Copy { text: setup.view.manualLead }
                Repeater {
                    model: setup.manual
                    delegate: SourceOption {
                        id: family
                        objectName: "manualOption" + family.index
                        onClicked: setup.chooseManual(family.index)
                    }
                }
            }

            Panel {
                title: setup.view.mobileTitle
                titleName: "mobileTitle"
                Copy { text: setup.view.mobileBody }
            }

            PlainText {
                objectName: "statusMessage"
                width: page.width
                visible: setup.view.statusMessage.length > 0
                wrapMode: Text.Wrap
                text: setup.view.statusMessage
                color: setup.view.statusOk ? AppColors.success : AppColors.caution
                font.pixelSize: 15 * screen.s
                font.weight: Font.Bold
            }
            PillButton {
                objectName: "saveButton"
                width: page.width
                implicitHeight: 52 * screen.s
                text: setup.view.saveLabel
                enabled: setup.view.canSave
                opacity: setup.view.canSave ? 1 : 0.5
                onClicked: setup.save()
            }
            PlainText {
                objectName: "saveHint"
                width: page.width
                visible: setup.view.saveHint.length > 0
                horizontalAlignment: Text.AlignHCenter
                text: setup.view.saveHint
                color: AppColors.textDim
                font.pixelSize: 13 * screen.s
            }
            OutlinedButton {
                objectName: "retrySummaryButton"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: setup.view.canRetrySummary
                leftPadding: 28 * screen.s
                rightPadding: 28 * screen.s
                text: setup.view.retryLabel
                onClicked: setup.retrySummary()
            }
            PillButton {
                objectName: "laterButton"
                width: page.width
                implicitHeight: 48 * screen.s
                glow: false
                accent: AppColors.textSoft
                fontSize: 15 * screen.s
                text: setup.view.laterLabel
                onClicked: setup.later()
            }
        }
    }

    // A titled glass panel; its children stack under the title.
    component Panel: GlassCard {
        id: panel
        property string title
        property string titleName
        default property alias body: panelColumn.data
        width: page.width
        implicitHeight: panelColumn.implicitHeight + 2 * panel.padding
        radius: 20 * screen.s
        padding: 18 * screen.s
        tint: AppColors.alpha(AppColors.ink, 0.7)

        Column {
            id: panelColumn
            width: parent.width
            spacing: 10 * screen.s
            PlainText {
                objectName: panel.titleName
                width: panelColumn.width
                wrapMode: Text.Wrap
                text: panel.title
                color: AppColors.white
                font.pixelSize: 18 * screen.s
                font.weight: Font.Bold
            }
        }
    }

    component Copy: PlainText {
        width: parent ? parent.width : 0
        wrapMode: Text.Wrap
        color: AppColors.textSoft
        font.pixelSize: 14 * screen.s
    }


    // One source to choose: a round mark, its title and subtitle; cyan when chosen.
    component SourceOption: AbstractButton {
        id: option
        required property int index
        required property string title
        required property string subtitle
        required property bool selected
        width: parent ? parent.width : 0
        implicitHeight: optionText.implicitHeight + 24 * screen.s
        hoverEnabled: true
        focusPolicy: Qt.StrongFocus
        // A choice among the sources: read as a radio button with its title.
        Accessible.role: Accessible.RadioButton
        Accessible.name: option.title
        Accessible.description: option.subtitle
        Accessible.checkable: true
        Accessible.checked: option.selected
        Keys.onSpacePressed: option.clicked()
        background: Rectangle {
            radius: 14 * screen.s
            color: option.selected ? AppColors.cyanOpacity(0.14)
                                   : option.hovered ? AppColors.glass : AppColors.alpha(AppColors.white, 0.03)
            border.width: option.activeFocus ? 2 : 1
            border.color: option.selected ? AppColors.cyanOpacity(0.85) : AppColors.rim
        }
        Rectangle {
            id: mark
            objectName: "optionMark"
            x: 12 * screen.s
            anchors.verticalCenter: option.verticalCenter
            width: 22 * screen.s
            height: 22 * screen.s
            radius: mark.width / 2
            color: option.selected ? AppColors.cyan : "transparent"
            border.width: option.selected ? 0 : 1.5
            border.color: AppColors.textDim
            PlainText {
                anchors.centerIn: mark
                visible: option.selected
                text: "\u2713"
                color: AppColors.ink
                font.pixelSize: 15 * screen.s
                font.weight: Font.Black
            }
        }
        Column {
            id: optionText
            anchors.verticalCenter: option.verticalCenter
            x: mark.x + mark.width + 12 * screen.s
            width: option.width - optionText.x - 12 * screen.s
            spacing: 2 * screen.s
            PlainText {
                objectName: "optionTitle"
                width: optionText.width
                elide: Text.ElideRight
                text: option.title
                color: AppColors.white
                font.pixelSize: 15 * screen.s
                font.weight: Font.DemiBold
            }
            PlainText {
                objectName: "optionSubtitle"
                width: optionText.width
                wrapMode: Text.Wrap
                text: option.subtitle
                color: AppColors.textDim
                font.pixelSize: 13 * screen.s
            }
        }
    }
}
