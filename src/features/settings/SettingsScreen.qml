pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Kelvora

// The local preferences, the last poll's latency, consent, the hub's
// network settings, help and sign-out. SettingsModel computes every text;
// this file lays them out and forwards input. Dialogs and sheets darken the
// window at 0.55.
Item {
    id: screen
    objectName: "settingsScreen"

    readonly property real s: Look.scale
    readonly property real pad: 22 * screen.s
    readonly property real veil: 0.55

    SettingsModel { id: settings }

    Connections {
        target: settings
        function onRawPayloadReady(text: string) {
            rawPayload.payload = text
            rawPayload.open()
        }
        function onDialogRequested(title: string, message: string) {
            note.title = title
            note.message = message
            note.open()
        }
    }

    Flickable {
        id: flick
        objectName: "settingsFlick"
        anchors.fill: parent
        clip: true
        contentWidth: flick.width
        contentHeight: page.implicitHeight + 2 * screen.pad
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        Column {
            id: page
            x: (flick.width - page.width) / 2
            y: screen.pad
            width: Math.min(flick.width - 2 * screen.pad, 620 * screen.s)
            spacing: 16 * screen.s

            ScreenHeader {
                width: page.width
                onBack: settings.back()
            }

            Rectangle {
                id: gear
                objectName: "gearBadge"
                anchors.horizontalCenter: page.horizontalCenter
                width: 74 * screen.s
                height: gear.width
                radius: gear.width / 2
                color: AppColors.cyanOpacity(0.08)
                border.width: 1.2
                border.color: AppColors.cyanOpacity(0.55)
                Icon {
                    id: gearIcon
                    anchors.centerIn: gear
                    name: "settings"
                    size: 38 * screen.s
                    color: AppColors.cyan
                    // Turns back upright from half a radian as the page opens.
                    NumberAnimation on rotation {
                        from: 0.5 * 180 / Math.PI
                        to: 0
                        duration: 650
                        easing.type: Easing.OutCubic
                    }
                }
                TapHandler {
                    objectName: "gearLongPress"
                    onLongPressed: settings.toggleAdvancedMode()
                }
            }

            PlainText {
                objectName: "settingsTitle"
                width: page.width
                horizontalAlignment: Text.AlignHCenter
                text: settings.view.title
                color: AppColors.white
                wrapMode: Text.Wrap
                font.pixelSize: 24 * screen.s
                font.weight: Font.Bold
            }

            GlassCard {
                id: mainCard
                width: page.width
                radius: 18 * screen.s
                padding: 8 * screen.s
                implicitHeight: mainRows.implicitHeight + 2 * mainCard.padding
                Column {
                    id: mainRows
                    width: parent.width
                    SettingRow {
                        width: mainRows.width
                        label: settings.view.versionLabel
                        value: settings.view.versionValue
                        valueObjectName: "versionValue"
                    }
                    DividerLine { width: mainRows.width }
                    SettingRow {
                        objectName: "pollingRow"
                        width: mainRows.width
                        tappable: true
                        chevron: true
                        label: settings.view.pollingLabel
                        value: settings.view.pollingValue
                        valueObjectName: "pollingValue"
                        onClicked: pollingSheet.open()
                    }
                    DividerLine { width: mainRows.width }
                    SettingRow {
                        width: mainRows.width
                        hasSwitch: true
                        switchObjectName: "offlineSwitch"
                        label: settings.view.offlineLabel
                        switchOn: settings.view.offlineMode
                        onSwitchToggled: (value) => settings.setOfflineMode(value)
                    }
                    DividerLine { width: mainRows.width }
                    SettingRow {
                        width: mainRows.width
                        hasSwitch: true
                        switchObjectName: "notificationsSwitch"
                        label: settings.view.notificationsLabel
                        switchOn: settings.view.notifications
                        onSwitchToggled: (value) => settings.setNotifications(value)
                    }
                    DividerLine { width: mainRows.width }
                    SettingRow {
                        width: mainRows.width
                        hasSwitch: true
                        switchObjectName: "keepInTraySwitch"
                        label: settings.view.keepInTrayLabel
                        switchOn: settings.view.keepInTray
                        onSwitchToggled: (value) => settings.setKeepInTray(value)
                    }
                    DividerLine { width: mainRows.width }
                    SettingRow {
                        objectName: "exportLogsRow"
                        width: mainRows.width
                        tappable: !settings.view.exportingLogs
                        chevron: true
                        iconName: "share"
                        label: settings.view.exportLabel
                        onClicked: {
                            logSaver.suggestedFile = settings.suggestedLogFile()
                            logSaver.open()
                        }
                    }
                    DividerLine { width: mainRows.width }
                    SettingRow {
                        objectName: "deleteHistoryRow"
                        width: mainRows.width
                        tappable: !settings.view.deletingHistory
                        chevron: true
                        iconName: "history"
                        label: settings.view.deleteHistoryLabel
                        onClicked: deleteHistory.open()
                    }
                    DividerLine { width: mainRows.width }
                    SettingRow {
                        width: mainRows.width
                        iconName: "hourglass"
                        label: settings.view.latencyLabel
                        Column {
                            id: latency
                            spacing: 3 * screen.s
                            PlainText {
                                objectName: "latencyValue"
                                anchors.right: latency.right
                                text: settings.view.latencyValue
                                color: settings.view.latencyColor
                                font.pixelSize: 15 * screen.s
                                font.weight: Font.Bold
                            }
                            Row {
                                anchors.right: latency.right
                                spacing: 6 * screen.s
                                Rectangle {
                                    anchors.verticalCenter: latencyClass.verticalCenter
                                    width: 7 * screen.s
                                    height: width
                                    radius: width / 2
                                    color: settings.view.latencyColor
                                }
                                PlainText {
                                    id: latencyClass
                                    objectName: "latencyClass"
                                    text: settings.view.latencyClassText
                                    color: settings.view.latencyColor
                                    opacity: 0.85
                                    font.pixelSize: 12.5 * screen.s
                                }
                            }
                            PlainText {
                                objectName: "latencySpread"
                                anchors.right: latency.right
                                visible: text !== ""
                                text: settings.view.latencySpread
                                color: AppColors.textSoft
                                font.pixelSize: 12 * screen.s
                            }
                        }
                    }
                }
            }

            AiCard {
                width: page.width
                settingsModel: settings
                onAutonomyChosen: autonomySheet.open()
            }

            NetworkCard {
                width: page.width
                settingsModel: settings
            }

            LinkButton {
                objectName: "supportLink"
                anchors.horizontalCenter: page.horizontalCenter
                bold: false
                text: settings.view.supportLink
                onClicked: settings.showSupport()
            }

            PillButton {
                objectName: "signOutButton"
                width: page.width
                glow: false
                accent: AppColors.failure
                busy: settings.view.signingOut
                text: settings.view.signOutLabel
                onClicked: settings.requestSignOut()
            }

            Row {
                anchors.horizontalCenter: page.horizontalCenter
                spacing: 24 * screen.s
                LinkButton {
                    objectName: "termsLink"
                    bold: false
                    underline: true
                    tone: AppColors.textSoft
                    text: settings.view.termsLabel
                    onClicked: terms.open()
                }
                LinkButton {
                    objectName: "privacyLink"
                    bold: false
                    underline: true
                    tone: AppColors.textSoft
                    text: settings.view.privacyLabel
                    onClicked: settings.showPrivacy()
                }
            }
        }
    }

    MessageDialog {
        id: note
        objectName: "settingsDialog"
        dimming: screen.veil
        okLabel: settings.view.okLabel
    }

    RawPayloadDialog {
        id: rawPayload
        objectName: "rawPayloadDialog"
        dimming: screen.veil
        title: settings.view.rawPayloadTitle
        copyLabel: settings.view.copyLabel
        closeLabel: settings.view.closeLabel
        onCopyRequested: (text) => settings.copy(text)
    }

    SaveFileChooser {
        id: logSaver
        title: settings.view.exportTitle
        defaultSuffix: "zip"
        nameFilter: "Zip archives (*.zip)"
        onAccepted: file => settings.exportLogs(file)
    }

    ConfirmDialog {
        id: deleteHistory
        objectName: "deleteHistoryDialog"
        dimming: screen.veil
        title: settings.view.deleteHistoryTitle
        message: settings.view.deleteHistoryMessage
        confirmLabel: settings.view.deleteLabel
        cancelLabel: settings.view.cancelLabel
        onConfirmed: settings.requestDeleteLocalHistory()
    }

    OptionSheet {
        id: pollingSheet
        objectName: "pollingSheet"
        dimming: screen.veil
        title: settings.view.pollingSheetTitle
        note: settings.view.pollingSheetNote
        options: settings.pollingOptions
        startIndex: settings.view.pollingIndex
        rowObjectPrefix: "pollingOption_"
        onChosen: (index) => settings.choosePollingOption(index)
    }

    OptionSheet {
        id: autonomySheet
        objectName: "autonomySheet"
        dimming: screen.veil
        title: settings.view.autonomySheetTitle
        options: settings.autonomyOptions
        startIndex: settings.view.autonomyIndex
        rowObjectPrefix: "autonomyOption_"
        onChosen: (index) => settings.setAutonomyLevel(index)
    }

    TermsModal {
        id: terms
        dimming: screen.veil
    }
}
