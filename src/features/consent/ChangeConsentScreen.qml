pragma ComponentBehavior: Bound
import QtQuick
import Kelvora

// Change Consent: one switch and Save; once saved, "Consent Updated" for a
// moment, then back. ChangeConsentModel holds the rules and every text.
FocusScope {
    id: screen
    objectName: "changeConsentScreen"
    readonly property real s: Look.scale

    ChangeConsentModel { id: change }

    // A focused control handles its own keys first; what it leaves reaches here.
    Keys.onSpacePressed: (event) => change.toggleFromKeyboard(event.isAutoRepeat)
    Keys.onReturnPressed: (event) => change.saveFromKeyboard(event.isAutoRepeat)
    Keys.onEnterPressed: (event) => change.saveFromKeyboard(event.isAutoRepeat)
    Keys.onEscapePressed: (event) => { if (!event.isAutoRepeat) change.back() }

    Backdrop {
        anchors.fill: parent
    }

    ScreenHeader {
        id: header
        x: (screen.width - header.width) / 2
        y: 12 * screen.s
        width: Math.min(screen.width - 2 * 22 * screen.s, 560 * screen.s)
        backObjectName: "changeConsentBack"
        onBack: change.back()
    }

    Item {
        id: area
        anchors.top: header.bottom
        anchors.bottom: screen.bottom
        anchors.horizontalCenter: screen.horizontalCenter
        width: header.width

        states: State {
            name: "done"
            when: change.view.done
            PropertyChanges { editView.opacity: 0; doneView.opacity: 1 }
        }
        transitions: Transition {
            to: "done"
            NumberAnimation { id: crossFade; properties: "opacity"; duration: 400; easing.type: Easing.InOutQuad }
        }

        FormCard {
            id: editView
            objectName: "consentEditView"
            anchors.centerIn: parent
            width: area.width
            visible: editView.opacity > 0
            enabled: !change.view.done

            GlassSwitchRow {
                width: parent.width
                title: change.view.switchLabel
                checked: change.view.switchOn
                switchObjectName: "consentSwitch"
                onToggled: (checked) => change.toggle(checked)
            }
            PlainText {
                objectName: "consentError"
                width: parent.width
                visible: change.view.errorText.length > 0
                text: change.view.errorText
                color: AppColors.fieldError
                wrapMode: Text.Wrap
                font.pixelSize: 14 * screen.s
            }
            PillButton {
                objectName: "saveConsentButton"
                width: parent.width
                implicitHeight: 52 * screen.s
                text: change.view.saveLabel
                enabled: change.view.canSave
                opacity: change.view.canSave ? 1 : 0.5
                onClicked: change.save()
            }
        }

        Column {
            id: doneView
            objectName: "consentDoneView"
            anchors.centerIn: parent
            spacing: 14 * screen.s
            opacity: 0
            visible: doneView.opacity > 0

            ConsentGlyph {
                objectName: "consentThumb"
                anchors.horizontalCenter: parent.horizontalCenter
                size: 96 * screen.s
                stroke: 1.6
                tone: change.view.thumbColor
                fill: AppColors.alpha(change.view.thumbColor, 0.15)
                path: "M7 10v10H4V10zM7 10l4-7c1.4 0 2.3 1.1 2 2.5L12.4 9H18a2 2 0 0 1 2 2.3l-1.2 7A2 2 0 0 1 16.8 20H7"
            }
            PlainText {
                objectName: "consentDoneText"
                anchors.horizontalCenter: parent.horizontalCenter
                text: change.view.doneText
                color: AppColors.white
                font.pixelSize: 22 * screen.s
                font.weight: Font.Bold
            }
        }
    }
}
