pragma ComponentBehavior: Bound
import QtQuick
import Kelvora

// The AI settings: optimisation on or off, the hub's data consent and the
// AI's autonomy.
ExpandableCard {
    id: aiCard
    required property SettingsModel settingsModel
    // The autonomy choice is the screen's sheet.
    signal autonomyChosen()
    objectName: "aiCard"
    headerObjectName: "aiCardHeader"
    title: aiCard.settingsModel.view.aiCardTitle
    expanded: aiCard.settingsModel.view.aiExpanded
    onToggle: aiCard.settingsModel.toggleAiCard()
    SettingRow {
        width: aiCard.contentWidth
        hasSwitch: true
        switchObjectName: "aiSwitch"
        label: aiCard.settingsModel.view.aiLabel
        switchOn: aiCard.settingsModel.view.aiEnabled
        onSwitchToggled: (value) => aiCard.settingsModel.setAiEnabled(value)
    }
    DividerLine { width: aiCard.contentWidth; indented: true }
    StackedRow {
        objectName: "consentRow"
        width: aiCard.contentWidth
        label: aiCard.settingsModel.view.consentLabel
        pillText: aiCard.settingsModel.view.consentValue
        pillTone: aiCard.settingsModel.view.consentColor
        pillObjectName: "consentPill"
        onClicked: aiCard.settingsModel.openConsent()
    }
    DividerLine { width: aiCard.contentWidth; indented: true }
    StackedRow {
        objectName: "autonomyRow"
        width: aiCard.contentWidth
        label: aiCard.settingsModel.view.autonomyLabel
        pillText: aiCard.settingsModel.view.autonomyValue
        pillTone: AppColors.cyan
        pillObjectName: "autonomyPill"
        onClicked: aiCard.autonomyChosen()
    }
    PlainText {
        objectName: "autonomyTip"
        x: 8 * aiCard.s
        width: aiCard.contentWidth - 16 * aiCard.s
        topPadding: 6 * aiCard.s
        bottomPadding: 8 * aiCard.s
        text: aiCard.settingsModel.view.autonomyTip
        color: AppColors.textDim
        wrapMode: Text.Wrap
        font.pixelSize: 12.5 * aiCard.s
    }
}
