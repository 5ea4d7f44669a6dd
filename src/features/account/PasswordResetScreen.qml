import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kelvora

// Ask for a reset e-mail, then set a new password with the token from it.
// /forgot-password starts with the e-mail form, /reset-password with the
// token form (the link's token already filled in).
FocusScope {
    id: screen
    objectName: "passwordResetScreen"
    property string routePath
    property bool resetMode: false
    property var token
    // Wide from 840 px on; the card (and the wide headline) has its own scale.
    readonly property bool wide: width >= 840
    readonly property real s: wide ? Look.clampedScale(width, 1440, 0.92, 1.08)
                                   : Look.clampedScale(width, 390, 0.9, 1.1)
    // Its own property, so the focus bindings below wake only when the mode
    // changes, not on every keystroke that changes the view.
    readonly property bool tokenMode: model.view.tokenMode

    PasswordResetModel {
        id: model
        startInTokenMode: screen.resetMode
        tokenArgument: screen.token ?? ""
    }

    Backdrop {
        anchors.fill: parent
        vignette: false
        imageAlignment: Image.AlignVCenter
    }
    DiagonalVignette {
        anchors.fill: parent
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        clip: true
        contentWidth: width
        contentHeight: Math.max(height, content.height + 48 * screen.s)
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Row {
            id: content
            objectName: screen.wide ? "resetWideLayout" : "resetNarrowLayout"
            anchors.centerIn: parent
            spacing: screen.wide ? 90 * screen.s : 0

            HeroCopy {
                visible: screen.wide
                width: visible ? 520 * screen.s : 0
                anchors.verticalCenter: parent.verticalCenter
                s: screen.s
            }
            ResetCard {
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(510 * screen.s, scroller.width - 32)
                s: screen.s
                focus: true
            }
        }
    }

    component HeroCopy: Column {
        id: hero
        property real s: 1
        spacing: 20 * s
        PlainText {
            objectName: "resetHeadline"
            width: parent.width
            height: contentHeight
            text: model.view.headline
            color: "white"
            // Two lines at most 54 × scale high; smaller when a line would not fit.
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 24
            font.pixelSize: 54 * hero.s
            font.letterSpacing: -0.5
            font.weight: Font.Black
            lineHeight: 1.04
        }
        PlainText {
            width: parent.width
            text: model.view.heroText
            color: Qt.rgba(1, 1, 1, 0.7)
            wrapMode: Text.Wrap
            font.pixelSize: 17 * hero.s
            lineHeight: 1.35
        }
    }

    component ResetCard: FocusScope {
        id: card
        property real s: 1
        height: glass.height

        GlassCard {
            id: glass
            objectName: "resetCard"
            width: parent.width
            height: (model.view.completed ? done.implicitHeight : form.implicitHeight) + 2 * padding
            radius: 28 * card.s
            padding: 28 * card.s
            tint: Qt.rgba(0.03, 0.06, 0.1, 0.74)
            borderColor: Qt.rgba(1, 1, 1, 0.12)
            glowColor: Qt.rgba(0, 0, 0, 0.45)
            glowRadius: 26 * card.s

            ColumnLayout {
                id: form
                objectName: "resetForm"
                visible: !model.view.completed
                width: parent.width
                spacing: 0

                ToolButton {
                    objectName: "resetBack"
                    Layout.leftMargin: -10 * card.s
                    Layout.preferredWidth: 44 * card.s
                    Layout.preferredHeight: 44 * card.s
                    focusPolicy: Qt.StrongFocus
                    onClicked: model.backToSignIn()
                    ToolTip.visible: hovered
                    ToolTip.text: "Back"
                    contentItem: Icon { name: "arrow_back"; size: 22 * card.s }
                }
                PlainText {
                    objectName: "resetTitle"
                    Layout.fillWidth: true
                    Layout.topMargin: 6 * card.s
                    text: model.view.title
                    color: "white"
                    wrapMode: Text.Wrap
                    font.pixelSize: 32 * card.s
                    font.weight: Font.ExtraBold
                }
                PlainText {
                    objectName: "resetSubtitle"
                    Layout.fillWidth: true
                    Layout.topMargin: 8 * card.s
                    Layout.bottomMargin: 20 * card.s
                    text: model.view.subtitle
                    color: Qt.rgba(1, 1, 1, 0.66)
                    wrapMode: Text.Wrap
                    font.pixelSize: 15 * card.s
                }

                // Token mode.
                LabeledField {
                    id: tokenField
                    visible: model.view.tokenMode
                    Layout.fillWidth: true
                    s: card.s
                    inputName: "tokenField"
                    label: model.view.tokenLabel
                    iconName: "key"
                    hint: model.view.tokenHint
                    text: model.view.token
                    focus: screen.tokenMode
                    onEdited: (value) => model.setToken(value)
                    onAccepted: newPasswordField.takeFocus()
                }
                LabeledField {
                    id: newPasswordField
                    visible: model.view.tokenMode
                    Layout.fillWidth: true
                    Layout.topMargin: 14 * card.s
                    s: card.s
                    inputName: "newPasswordField"
                    label: model.view.newPasswordLabel
                    iconName: "lock"
                    hint: model.view.newPasswordHint
                    obscured: true
                    text: model.view.newPassword
                    onEdited: (value) => model.setNewPassword(value)
                    onAccepted: confirmField.takeFocus()
                }
                LabeledField {
                    id: confirmField
                    visible: model.view.tokenMode
                    Layout.fillWidth: true
                    Layout.topMargin: 14 * card.s
                    s: card.s
                    inputName: "confirmPasswordField"
                    label: model.view.confirmLabel
                    iconName: "lock_reset"
                    hint: model.view.confirmHint
                    obscured: true
                    text: model.view.confirmPassword
                    onEdited: (value) => model.setConfirmPassword(value)
                    onAccepted: model.submit()
                }

                // E-mail mode.
                LabeledField {
                    visible: !model.view.tokenMode
                    Layout.fillWidth: true
                    s: card.s
                    inputName: "resetEmailField"
                    label: model.view.emailLabel
                    iconName: "mail"
                    hint: model.view.emailHint
                    text: model.view.email
                    focus: !screen.tokenMode
                    onEdited: (value) => model.setEmail(value)
                    onAccepted: model.submit()
                }

                PlainText {
                    objectName: "resetNotice"
                    visible: model.view.notice.length > 0
                    Layout.fillWidth: true
                    Layout.topMargin: 14 * card.s
                    text: model.view.notice
                    color: AppColors.cyanOpacity(0.88)
                    wrapMode: Text.Wrap
                    font.pixelSize: 13.5 * card.s
                }
                PlainText {
                    objectName: "resetError"
                    visible: model.view.error.length > 0
                    Layout.fillWidth: true
                    Layout.topMargin: 14 * card.s
                    text: model.view.error
                    color: AppColors.fieldError
                    wrapMode: Text.Wrap
                    font.pixelSize: 13.5 * card.s
                }
                PillButton {
                    objectName: "resetSubmit"
                    Layout.fillWidth: true
                    Layout.topMargin: 20 * card.s
                    Layout.preferredHeight: 56 * card.s
                    scale_: card.s
                    text: model.view.buttonLabel
                    fontSize: 16 * card.s
                    fontWeight: Font.ExtraBold
                    onClicked: model.submit()
                }
                AbstractButton {
                    id: switcher
                    objectName: "switchModeButton"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: 12 * card.s
                    padding: 8 * card.s
                    hoverEnabled: true
                    focusPolicy: Qt.StrongFocus
                    text: model.view.switchLabel
                    onClicked: model.switchMode()
                    Keys.onReturnPressed: model.switchMode()
                    Keys.onEnterPressed: model.switchMode()
                    background: null
                    contentItem: PlainText {
                        text: switcher.text
                        color: AppColors.cyan
                        font.pixelSize: 14 * card.s
                        font.weight: Font.Bold
                        font.underline: switcher.hovered || switcher.activeFocus
                    }
                }
            }

            CompleteState {
                id: done
                visible: model.view.completed
                width: parent.width
                s: card.s
            }
        }
    }

    component CompleteState: ColumnLayout {
        id: complete
        property real s: 1
        objectName: "resetComplete"
        spacing: 0
        onVisibleChanged: if (visible) completeBack.forceActiveFocus()
        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 6 * complete.s
            width: 76 * complete.s
            height: width
            radius: width / 2
            color: AppColors.cyanOpacity(0.12)
            border.color: AppColors.cyanOpacity(0.6)
            border.width: 1.5
            Icon {
                anchors.centerIn: parent
                name: "check_cyan"
                size: 38 * complete.s
            }
        }
        PlainText {
            objectName: "completeTitle"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 18 * complete.s
            text: model.view.completeTitle
            color: "white"
            font.pixelSize: 26 * complete.s
            font.weight: Font.ExtraBold
        }
        PlainText {
            objectName: "completeMessage"
            Layout.fillWidth: true
            Layout.topMargin: 10 * complete.s
            horizontalAlignment: Text.AlignHCenter
            text: model.view.completeMessage
            color: Qt.rgba(1, 1, 1, 0.7)
            wrapMode: Text.Wrap
            font.pixelSize: 15 * complete.s
        }
        PillButton {
            id: completeBack
            objectName: "completeBack"
            Layout.fillWidth: true
            Layout.topMargin: 24 * complete.s
            Layout.preferredHeight: 56 * complete.s
            scale_: complete.s
            text: model.view.backToSignInLabel
            fontSize: 16 * complete.s
            fontWeight: Font.ExtraBold
            onClicked: model.backToSignIn()
        }
    }

    // A label over a plain rounded input; obscured text shows one "•" per character.
    component LabeledField: FocusScope {
        id: field
        property real s: 1
        property string inputName
        property string label
        property string iconName
        property string hint
        property string text
        property bool obscured: false
        signal edited(string value)
        signal accepted()
        function takeFocus() { input.forceActiveFocus() }
        implicitHeight: fieldColumn.implicitHeight

        Column {
            id: fieldColumn
            width: parent.width
            spacing: 8 * field.s
            PlainText {
                text: field.label
                color: Qt.rgba(1, 1, 1, 0.78)
                font.pixelSize: 14 * field.s
                font.weight: Font.DemiBold
            }
            Rectangle {
                width: parent.width
                height: 52 * field.s
                radius: 14 * field.s
                color: Qt.rgba(1, 1, 1, 0.05)
                border.color: input.activeFocus ? AppColors.cyanOpacity(0.5) : Qt.rgba(1, 1, 1, 0.14)
                Icon {
                    id: lead
                    anchors.left: parent.left
                    anchors.leftMargin: 14 * field.s
                    anchors.verticalCenter: parent.verticalCenter
                    name: field.iconName
                    size: 20 * field.s
                    opacity: 0.7
                }
                TextInput {
                    id: input
                    objectName: field.inputName
                    anchors.left: lead.right
                    anchors.leftMargin: 12 * field.s
                    anchors.right: parent.right
                    anchors.rightMargin: 14 * field.s
                    anchors.verticalCenter: parent.verticalCenter
                    focus: true
                    activeFocusOnTab: true
                    text: field.text
                    color: "white"
                    selectionColor: AppColors.cyanOpacity(0.4)
                    selectedTextColor: "white"
                    font.pixelSize: 16 * field.s
                    echoMode: field.obscured ? TextInput.Password : TextInput.Normal
                    passwordCharacter: "\u2022"
                    clip: true
                    selectByMouse: true
                    onTextEdited: field.edited(text)
                    onAccepted: field.accepted()
                    cursorDelegate: Rectangle {
                        width: 1.5
                        color: AppColors.cyan
                        visible: input.activeFocus
                    }
                    PlainText {
                        anchors.fill: parent
                        visible: input.text.length === 0
                        text: field.hint
                        color: Qt.rgba(1, 1, 1, 0.35)
                        font: input.font
                        elide: Text.ElideRight
                    }
                }
            }
        }
    }
}
