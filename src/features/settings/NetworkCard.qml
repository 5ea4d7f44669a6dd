pragma ComponentBehavior: Bound
import QtQuick
import Kelvora

// Where the console talks to: endpoint, region, fallback; in advanced mode
// the two developer switches.
ExpandableCard {
    id: networkCard
    required property SettingsModel settingsModel
    objectName: "networkCard"
    headerObjectName: "networkCardHeader"
    title: networkCard.settingsModel.view.networkCardTitle
    expanded: networkCard.settingsModel.view.networkExpanded
    onToggle: networkCard.settingsModel.toggleNetworkCard()
    SettingRow {
        width: networkCard.contentWidth
        label: networkCard.settingsModel.view.endpointLabel
        value: networkCard.settingsModel.view.endpointValue
        valueObjectName: "endpointValue"
    }
    DividerLine { width: networkCard.contentWidth; indented: true }
    SettingRow {
        width: networkCard.contentWidth
        label: networkCard.settingsModel.view.regionLabel
        value: networkCard.settingsModel.view.regionValue
        valueObjectName: "regionValue"
    }
    DividerLine { width: networkCard.contentWidth; indented: true }
    SettingRow {
        width: networkCard.contentWidth
        label: networkCard.settingsModel.view.fallbackLabel
        value: networkCard.settingsModel.view.fallbackValue
        valueObjectName: "fallbackValue"
    }
    DividerLine {
        visible: networkCard.settingsModel.view.advancedMode
        width: networkCard.contentWidth
        indented: true
    }
    SettingRow {
        visible: networkCard.settingsModel.view.advancedMode
        width: networkCard.contentWidth
        objectName: "rawPayloadRow"
        tappable: true
        chevron: true
        label: networkCard.settingsModel.view.rawPayloadLabel
        onClicked: networkCard.settingsModel.showRawPayload()
    }
    DividerLine {
        visible: networkCard.settingsModel.view.advancedMode
        width: networkCard.contentWidth
        indented: true
    }
    SettingRow {
        visible: networkCard.settingsModel.view.advancedMode
        width: networkCard.contentWidth
        hasSwitch: true
        switchObjectName: "simulateLatencySwitch"
        label: networkCard.settingsModel.view.simulateLatencyLabel
        switchOn: false
        onSwitchToggled: networkCard.settingsModel.simulateLatencyToggled()
    }
}
