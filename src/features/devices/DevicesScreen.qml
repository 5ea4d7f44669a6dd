pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Kelvora

// The selected hub with its live state, the ways to the setup flows, and
// every hub of the account under "Devices". DevicesModel computes every text;
// this file lays them out and forwards input. A wide panel shows the list
// beside the controls; a narrow one scrolls the controls away above it.
Item {
    id: screen
    objectName: "devicesScreen"
    property string routePath

    readonly property real s: Look.scale
    readonly property real pad: 22 * screen.s
    readonly property real gap: 10 * screen.s
    readonly property bool wide: screen.width >= 860

    DevicesModel { id: devices }

    Shortcut {
        sequences: ["Ctrl+F"]
        autoRepeat: false
        onActivated: top.focusSearch()
    }

    Item {
        id: frame
        anchors.fill: parent
        anchors.margins: screen.pad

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
            y: screen.wide ? wideHeading.height : 0
            width: frame.width - list.x
            height: frame.height - list.y
            // Narrow: the controls ride above the first row and scroll away
            // with the list, so a short window keeps room for the hubs.
            topMargin: screen.wide ? 0 : top.height + screen.gap
            onTopMarginChanged: list.contentY = list.originY - list.topMargin
            clip: true
            spacing: 8 * screen.s
            activeFocusOnTab: true
            keyNavigationEnabled: true
            boundsBehavior: Flickable.StopAtBounds
            model: devices.rows
            Keys.onReturnPressed: devices.choose(list.currentIndex)
            Keys.onEnterPressed: devices.choose(list.currentIndex)
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
            delegate: DeviceRowCard { width: list.width }
        }

        // One instance for both layouts, so a change of width keeps the
        // typed search and the focus.
        TopPart {
            id: top
            parent: screen.wide ? side : list.contentItem
            width: screen.wide ? side.width : list.width
            y: screen.wide ? 0 : -top.height - screen.gap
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
            s: screen.s
            showBack: false
            title: devices.view.title
        }
        SearchField {
            id: search
            width: topColumn.width
            s: screen.s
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
        SelectedHubCard {
            width: topColumn.width
            visible: devices.view.hasSelection
        }
        OutlinedButton {
            objectName: "pairNewHub"
            width: topColumn.width
            s: screen.s
            text: devices.view.pairLabel
            onClicked: devices.pairNewHub()
        }
        OutlinedButton {
            objectName: "findInverter"
            width: topColumn.width
            s: screen.s
            visible: devices.view.hasSelection
            text: devices.view.findInverterLabel
            onClicked: devices.findInverter()
        }
        LinkButton {
            objectName: "returnToOnboarding"
            anchors.horizontalCenter: topColumn.horizontalCenter
            s: screen.s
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
                s: screen.s
                text: devices.view.selectLabel
                onClicked: devices.openDevicePicker()
            }
        }
    }

    // The selected hub: its top row leads to the device picker, its consent row to consent.
    component SelectedHubCard: GlassCard {
        id: card
        objectName: "selectedHubCard"
        implicitHeight: cardColumn.implicitHeight + 2 * card.padding
        radius: 18 * screen.s
        padding: 6 * screen.s
        borderColor: AppColors.cyanOpacity(0.55)
        glowColor: AppColors.cyanOpacity(0.12)
        glowRadius: 14 * screen.s

        Column {
            id: cardColumn
            width: parent.width

            AbstractButton {
                id: hubArea
                objectName: "selectedHubTop"
                width: cardColumn.width
                implicitHeight: 64 * screen.s
                hoverEnabled: true
                activeFocusOnTab: true
                Keys.onReturnPressed: hubArea.clicked()
                Keys.onEnterPressed: hubArea.clicked()
                onClicked: devices.openDevicePicker()
                background: Rectangle {
                    radius: 12 * screen.s
                    color: hubArea.hovered ? AppColors.glass : "transparent"
                    border.width: hubArea.activeFocus ? 1.5 : 0
                    border.color: AppColors.cyanOpacity(0.6)
                }
                Item {
                    anchors.fill: hubArea
                    Icon {
                        id: hubIcon
                        anchors.left: parent.left
                        anchors.leftMargin: 10 * screen.s
                        anchors.verticalCenter: parent.verticalCenter
                        name: "hub"
                        size: 26 * screen.s
                        color: AppColors.cyan
                    }
                    Column {
                        anchors.left: hubIcon.right
                        anchors.leftMargin: 12 * screen.s
                        anchors.right: selectedPill.left
                        anchors.rightMargin: 10 * screen.s
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 3 * screen.s
                        Row {
                            width: parent.width
                            spacing: 8 * screen.s
                            PlainText {
                                id: selectedIdText
                                objectName: "selectedHubId"
                                width: Math.min(implicitWidth, parent.width - onlineDot.width - 8 * screen.s)
                                text: devices.view.selectedId
                                color: AppColors.white
                                font.pixelSize: 17 * screen.s
                                font.weight: Font.Bold
                                elide: Text.ElideRight
                                maximumLineCount: 1
                            }
                            Rectangle {
                                id: onlineDot
                                objectName: "onlineDot"
                                anchors.verticalCenter: selectedIdText.verticalCenter
                                width: 9 * screen.s
                                height: width
                                radius: width / 2
                                color: devices.view.online ? AppColors.success : AppColors.textFaint
                            }
                        }
                        PlainText {
                            objectName: "selectedLastSeen"
                            width: parent.width
                            text: devices.view.lastSeenText
                            color: AppColors.textDim
                            font.pixelSize: 13 * screen.s
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                    }
                    StatusPill {
                        id: selectedPill
                        objectName: "selectedStatusPill"
                        anchors.right: parent.right
                        anchors.rightMargin: 8 * screen.s
                        anchors.verticalCenter: parent.verticalCenter
                        s: screen.s
                        activeFocusOnTab: false
                        live: devices.view.online
                        text: devices.view.statusText
                        textObjectName: "selectedStatusText"
                        onClicked: devices.openDevicePicker()
                    }
                }
            }
            Rectangle {
                width: cardColumn.width
                height: 1
                color: AppColors.rim
            }
            AbstractButton {
                id: consentArea
                objectName: "selectedConsent"
                width: cardColumn.width
                implicitHeight: 44 * screen.s
                hoverEnabled: true
                activeFocusOnTab: true
                Keys.onReturnPressed: consentArea.clicked()
                Keys.onEnterPressed: consentArea.clicked()
                onClicked: devices.openConsent()
                background: Rectangle {
                    radius: 12 * screen.s
                    color: consentArea.hovered ? AppColors.glass : "transparent"
                    border.width: consentArea.activeFocus ? 1.5 : 0
                    border.color: AppColors.cyanOpacity(0.6)
                }
                Item {
                    anchors.fill: consentArea
                    Row {
                        anchors.left: parent.left
                        anchors.leftMargin: 10 * screen.s
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 10 * screen.s
                        Icon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "check_circle"
                            size: 20 * screen.s
                            color: AppColors.cyan
                        }
                        PlainText {
                            anchors.verticalCenter: parent.verticalCenter
                            text: devices.view.consentPrefix
                            color: AppColors.textSoft
                            font.pixelSize: 14 * screen.s
                        }
                        PlainText {
                            objectName: "selectedConsentValue"
                            anchors.verticalCenter: parent.verticalCenter
                            text: devices.view.consentValue
                            color: AppColors.cyan
                            font.pixelSize: 14 * screen.s
                            font.weight: Font.Bold
                        }
                    }
                    Icon {
                        anchors.right: parent.right
                        anchors.rightMargin: 10 * screen.s
                        anchors.verticalCenter: parent.verticalCenter
                        name: "chevron_right"
                        size: 20 * screen.s
                        opacity: 0.7
                    }
                }
            }
        }
    }

    // One hub of the account. The selected one carries its live state and
    // an accent rim; the others offer themselves.
    component DeviceRowCard: AbstractButton {
        id: row
        required property int index
        required property string shownId
        required property bool selected
        required property bool online
        required property string lastSeenText
        required property string consentText
        required property string statusText
        required property string hintText
        readonly property bool current: row.ListView.isCurrentItem && list.activeFocus

        objectName: "deviceRow_" + row.index
        implicitHeight: rowContent.implicitHeight + 24 * screen.s
        hoverEnabled: true
        focusPolicy: Qt.NoFocus // the list takes the keys; arrows move, Enter chooses
        onClicked: devices.choose(row.index)

        background: GlassCard {
            radius: 16 * screen.s
            padding: 0
            tint: row.hovered || row.current ? AppColors.alpha(AppColors.white, 0.09) : AppColors.glass
            borderWidth: row.current ? 2 : 1
            borderColor: row.current ? AppColors.cyan
                         : row.selected ? AppColors.cyanOpacity(0.55) : AppColors.rim
            glowColor: row.selected ? AppColors.cyanOpacity(0.1) : "transparent"
            glowRadius: 12 * screen.s
        }
        Item {
            anchors.fill: row
            Icon {
                id: rowIcon
                anchors.left: parent.left
                anchors.leftMargin: 14 * screen.s
                anchors.verticalCenter: parent.verticalCenter
                name: "devices"
                size: 24 * screen.s
                color: row.selected ? AppColors.cyan : "transparent"
                opacity: row.selected ? 1 : 0.7
            }
            Column {
                id: rowContent
                anchors.left: rowIcon.right
                anchors.leftMargin: 12 * screen.s
                anchors.right: rowPill.visible ? rowPill.left : rowChevron.left
                anchors.rightMargin: 10 * screen.s
                anchors.verticalCenter: parent.verticalCenter
                spacing: 3 * screen.s
                PlainText {
                    objectName: "rowId_" + row.index
                    width: parent.width
                    text: row.shownId
                    color: AppColors.white
                    font.pixelSize: 15 * screen.s
                    font.weight: Font.Bold
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                PlainText {
                    objectName: "rowHint_" + row.index
                    visible: !row.selected
                    width: parent.width
                    text: row.hintText
                    color: AppColors.textFaint
                    font.pixelSize: 13 * screen.s
                }
                PlainText {
                    objectName: "rowLastSeen_" + row.index
                    visible: row.selected
                    width: parent.width
                    text: row.lastSeenText
                    color: AppColors.textDim
                    font.pixelSize: 13 * screen.s
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Row {
                    visible: row.selected
                    spacing: 6 * screen.s
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "check_circle"
                        size: 14 * screen.s
                        opacity: 0.7
                    }
                    PlainText {
                        objectName: "rowConsent_" + row.index
                        anchors.verticalCenter: parent.verticalCenter
                        text: row.consentText
                        color: AppColors.textDim
                        font.pixelSize: 13 * screen.s
                    }
                }
            }
            StatusPill {
                id: rowPill
                anchors.right: rowChevron.left
                anchors.rightMargin: 8 * screen.s
                anchors.verticalCenter: parent.verticalCenter
                visible: row.selected
                s: screen.s
                activeFocusOnTab: false
                live: row.online
                text: row.statusText
                textObjectName: "rowStatusText_" + row.index
                onClicked: devices.choose(row.index)
            }
            Icon {
                id: rowChevron
                anchors.right: parent.right
                anchors.rightMargin: 12 * screen.s
                anchors.verticalCenter: parent.verticalCenter
                name: "chevron_right"
                size: 20 * screen.s
                opacity: 0.7
            }
        }
    }
}
