pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Kelvora

// The selected hub with its live state, the ways to the setup flows, and
// every hub of the account under "Devices". DevicesModel computes every text;
// this file lays them out and forwards input. A wide panel shows the list
// beside the controls; a narrow one keeps the controls above it, fixed,
// unless the window is too short to leave the list room: then they scroll
// away with it.
Item {
    id: screen
    objectName: "devicesScreen"

    readonly property real s: Look.scale
    readonly property real pad: 22 * screen.s
    readonly property real gap: 10 * screen.s
    readonly property bool wide: screen.width >= 860
    readonly property bool topScrolls: !screen.wide && frame.height - top.height - screen.gap < 220 * screen.s

    DevicesModel { id: devices }

    Shortcut {
        sequences: ["Ctrl+F"]
        autoRepeat: false
        onActivated: top.focusSearch()
    }

    Item {
        id: frame
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.margins: screen.pad
        width: Math.min(screen.width - 2 * screen.pad, Look.maxContentWidth * screen.s)

        Item {
            id: side
            objectName: "wideLayout"
            visible: screen.wide
            width: (frame.width - screen.pad) * 0.5
            height: frame.height
        }

        ListHeading {
            id: wideHeading
            visible: screen.wide
            x: list.x
            width: list.width
        }

        ListView {
            id: list
            objectName: "deviceList"
            x: screen.wide ? side.width + screen.pad : 0
            y: screen.wide ? wideHeading.height : screen.topScrolls ? 0 : top.height + screen.gap
            width: frame.width - list.x
            height: frame.height - list.y
            topMargin: screen.topScrolls ? top.height + screen.gap : 0
            onTopMarginChanged: list.contentY = list.originY - list.topMargin
            clip: true
            spacing: 8 * screen.s
            activeFocusOnTab: true
            keyNavigationEnabled: true
            Accessible.role: Accessible.List
            Accessible.name: devices.view.title
            boundsBehavior: Flickable.StopAtBounds
            model: devices.rows
            Keys.onReturnPressed: devices.choose(list.currentIndex)
            Keys.onEnterPressed: devices.choose(list.currentIndex)
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
            delegate: DeviceRowCard {
                id: deviceRow
                width: list.width
                onClicked: devices.choose(deviceRow.index)
            }
        }

        // One instance for both layouts, so a change of width keeps the
        // typed search and the focus.
        TopPart {
            id: top
            parent: screen.wide ? side : screen.topScrolls ? list.contentItem : frame
            width: screen.wide ? side.width : screen.topScrolls ? list.width : frame.width
            y: screen.topScrolls ? -top.height - screen.gap : 0
        }
    }

    // Everything above the list: title, search, the selected hub, the setup ways.
    component TopPart: Column {
        id: topColumn
        objectName: "topPart"
        spacing: screen.gap
        function focusSearch() { search.takeFocus() }

        ScreenHeader {
            width: topColumn.width
            showBack: false
            title: devices.view.title
        }
        SearchField {
            id: search
            width: topColumn.width
            inputName: "searchField"
            hint: devices.view.searchHint
            text: devices.view.searchText
            onTextEdited: (value) => devices.search(value)
            onAccepted: list.forceActiveFocus()
            Keys.onDownPressed: list.forceActiveFocus()
        }
        EmptyCard {
            width: topColumn.width
            visible: !devices.view.hasSelection
        }
        NoticeLine {
            objectName: "devicesNotice"
            width: topColumn.width
            text: devices.view.noticeText
        }
        SelectedHubCard {
            width: topColumn.width
            devicesModel: devices
            visible: devices.view.hasSelection
        }
        OutlinedButton {
            objectName: "pairNewHub"
            width: topColumn.width
            iconName: "add"
            text: devices.view.pairLabel
            onClicked: devices.pairNewHub()
        }
        OutlinedButton {
            objectName: "findInverter"
            width: topColumn.width
            visible: devices.view.hasSelection
            text: devices.view.findInverterLabel
            onClicked: devices.findInverter()
        }
        LinkButton {
            objectName: "returnToOnboarding"
            anchors.horizontalCenter: topColumn.horizontalCenter
            bold: false
            text: devices.view.onboardingLabel
            onClicked: devices.openOnboarding()
        }
        ListHeading {
            width: topColumn.width
            visible: !screen.wide
        }
    }

    component ListHeading: Item {
        id: heading
        implicitHeight: visible ? headingRow.implicitHeight + 10 * screen.s : 0
        Row {
            id: headingRow
            anchors.verticalCenter: heading.verticalCenter
            spacing: 8 * screen.s
            Icon {
                anchors.verticalCenter: headingRow.verticalCenter
                name: "devices"
                size: 20 * screen.s
                color: AppColors.cyan
            }
            PlainText {
                objectName: "listHeading"
                anchors.verticalCenter: headingRow.verticalCenter
                text: devices.view.listHeading
                color: AppColors.white
                font.pixelSize: 17 * screen.s
                font.weight: Font.Bold
            }
        }
    }

    component EmptyCard: GlassCard {
        id: empty
        objectName: "emptyCard"
        implicitHeight: 64 * screen.s
        radius: 18 * screen.s
        padding: 14 * screen.s
        Row {
            id: emptyRow
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width
            spacing: 12 * screen.s
            Icon {
                id: emptyIcon
                anchors.verticalCenter: emptyRow.verticalCenter
                name: "hub"
                size: 24 * screen.s
                opacity: 0.7
            }
            PlainText {
                objectName: "emptyText"
                anchors.verticalCenter: emptyRow.verticalCenter
                width: emptyRow.width - emptyIcon.width - selectLink.width - 24 * screen.s
                text: devices.view.emptyText
                color: AppColors.textSoft
                font.pixelSize: 15 * screen.s
                elide: Text.ElideRight
            }
            LinkButton {
                id: selectLink
                objectName: "selectButton"
                anchors.verticalCenter: emptyRow.verticalCenter
                text: devices.view.selectLabel
                onClicked: devices.openDevicePicker()
            }
        }
    }
}
