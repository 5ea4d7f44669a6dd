pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Kelvora

// One recommendation in detail (sell, store or shift, given by the route as
// `kind`): action, reason, the control it sends and the hub's telemetry,
// with "Apply Action". RecDetailsModel computes every text.
FocusScope {
    id: screen
    objectName: "recDetailsScreen"
    property string kind
    readonly property real s: Look.scale

    RecDetailsModel {
        id: rec
        kind: screen.kind
        onApplied: confirmation.open()
    }

    Keys.onEscapePressed: (event) => { if (!event.isAutoRepeat) rec.back() }
    Shortcut {
        sequences: ["Ctrl+Return", "Ctrl+Enter"]
        autoRepeat: false
        enabled: rec.view.canApply && !confirmation.visible
        onActivated: rec.applyFromKeyboard(false)
    }

    Backdrop {
        anchors.fill: parent
    }

    Flickable {
        id: flick
        objectName: "recFlick"
        anchors.fill: parent
        clip: true
        contentWidth: flick.width
        contentHeight: column.implicitHeight + 2 * 20 * screen.s
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        Column {
            id: column
            width: Math.min(flick.width - 2 * 22 * screen.s, 620 * screen.s)
            x: (flick.width - column.width) / 2
            y: 12 * screen.s
            spacing: 18 * screen.s

            ScreenHeader {
                width: column.width
                backObjectName: "recBack"
                onBack: rec.back()
            }

            // Loading, failure and no hub: one card with a line of text.
            GlassCard {
                objectName: "recStateCard"
                visible: rec.view.page !== LoadState.Data || rec.view.noDevice
                readonly property bool failed: rec.view.page === LoadState.Error
                width: column.width
                height: stateRow.implicitHeight + 2 * padding
                radius: 18 * screen.s
                padding: 18 * screen.s
                tint: AppColors.alpha(AppColors.ink, 0.7)
                borderColor: failed ? AppColors.failure : AppColors.rim
                glowColor: failed ? AppColors.alpha(AppColors.failure, 0.25) : "transparent"
                Row {
                    id: stateRow
                    width: parent.width
                    spacing: 12 * screen.s
                    Spinner {
                        visible: rec.view.page === LoadState.Loading
                        running: visible
                        s: screen.s * 0.8
                    }
                    PlainText {
                        objectName: "recStateText"
                        width: stateRow.width - 40 * screen.s
                        text: rec.view.page === LoadState.Loading ? rec.view.loadingText
                              : rec.view.page === LoadState.Error ? rec.view.errorMessage
                              : rec.view.noDeviceText
                        color: AppColors.textSoft
                        wrapMode: Text.Wrap
                        font.pixelSize: 15 * screen.s
                    }
                }
            }

            NoticeLine {
                objectName: "recNotice"
                width: column.width
                s: screen.s
                text: rec.view.noticeText
            }

            GlassCard {
                objectName: "recDetailsCard"
                visible: rec.view.figures
                width: column.width
                height: details.implicitHeight + 2 * padding
                radius: 20 * screen.s
                padding: 20 * screen.s
                tint: AppColors.alpha(AppColors.ink, 0.7)
                borderColor: AppColors.cyanOpacity(0.55)
                glowColor: AppColors.cyanOpacity(0.12)

                Column {
                    id: details
                    width: parent.width
                    spacing: 8 * screen.s

                    SectionLabel { text: rec.view.actionLabel }
                    PlainText {
                        objectName: "recAction"
                        text: rec.view.actionWord
                        color: AppColors.white
                        font.pixelSize: 18 * screen.s
                        font.weight: Font.DemiBold
                    }
                    SectionLabel { text: rec.view.whyLabel }
                    PlainText {
                        objectName: "recWhy"
                        width: details.width
                        text: rec.view.why
                        color: AppColors.textSoft
                        wrapMode: Text.Wrap
                        font.pixelSize: 15 * screen.s
                    }
                    SectionLabel { text: rec.view.controlLabel }
                    PlainText {
                        objectName: "recAdviceNote"
                        visible: rec.view.adviceNote.length > 0
                        width: details.width
                        text: rec.view.adviceNote
                        color: AppColors.cyan2
                        wrapMode: Text.Wrap
                        font.pixelSize: 14 * screen.s
                    }
                    PlainText {
                        objectName: "recControlEmpty"
                        visible: rec.view.controlEmpty
                        text: rec.view.dashText
                        color: AppColors.textSoft
                        font.pixelSize: 15 * screen.s
                    }
                    Repeater {
                        model: rec.controlRows
                        delegate: KvRow { rowName: "recControlRow" }
                    }
                    SectionLabel { text: rec.view.telemetryLabel }
                    Repeater {
                        model: rec.telemetryRows
                        delegate: KvRow { rowName: "recTelemetryRow" }
                    }
                }
            }

            Row {
                visible: rec.view.figures
                width: column.width
                spacing: 14 * screen.s
                OutlinedButton {
                    objectName: "recBackButton"
                    width: (column.width - 14 * screen.s) / 2
                    implicitHeight: 50 * screen.s
                    text: rec.view.backLabel
                    onClicked: rec.back()
                }
                PillButton {
                    objectName: "recApplyButton"
                    width: (column.width - 14 * screen.s) / 2
                    implicitHeight: 50 * screen.s
                    focus: true
                    enabled: rec.view.canApply
                    busy: rec.view.applying
                    text: rec.view.applyLabel
                    onClicked: rec.apply()
                }
            }
        }
    }

    ThumbsUpDialog {
        id: confirmation
        objectName: "recAppliedDialog"
        popIn: true
        heading: rec.view.dialogTitle
        message: rec.view.dialogMessage
        buttonLabel: rec.view.dialogButton
        // "OK", a click outside and Escape all lead back.
        onClosed: rec.back()
    }

    component SectionLabel: PlainText {
        topPadding: 6 * screen.s
        color: AppColors.textDim
        font.pixelSize: 12 * screen.s
        font.letterSpacing: 0.8
    }

    // One row of a list: its label and value roles.
    component KvRow: Item {
        id: kv
        required property string label
        required property string value
        property string rowName
        objectName: kv.rowName + "_" + kv.label
        width: details.width
        height: kvLine.implicitHeight
        LabelValueRow {
            id: kvLine
            width: kv.width
            label: kv.label
            value: kv.value
            labelShare: 0.45
            valueShare: 0.53
        }
    }
}
