pragma ComponentBehavior: Bound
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
    property bool resetMode: false
    property var token
    // Wide from 840 px on; the card (and the wide headline) has its own scale.
    readonly property bool wide: screen.width >= 840
    readonly property real s: screen.wide ? Look.clampedScale(screen.width, 1440, 0.92, 1.08)
                                          : Look.clampedScale(screen.width, 390, 0.9, 1.1)
    // Its own property, so the focus bindings below wake only when the mode
    // changes, not on every keystroke that changes the view.
    readonly property bool tokenMode: reset.view.form.tokenMode

    // Wide layout: the copy gives way first (gap down to 40, then its own
    // width), so copy and card always fit between the side margins.
    readonly property real cardWidth: Math.min(510 * screen.s, scroller.width - 32)
    readonly property real room: scroller.width - 2 * 32 * screen.s - screen.cardWidth
    readonly property real wideGap: Math.max(40 * screen.s, Math.min(90 * screen.s, screen.room - 520 * screen.s))
    readonly property real heroWidth: Math.min(520 * screen.s, screen.room - screen.wideGap)

    PasswordResetModel {
        id: reset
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
        contentWidth: scroller.width
        contentHeight: Math.max(scroller.height, content.height + 48 * screen.s)
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Row {
            id: content
            objectName: screen.wide ? "resetWideLayout" : "resetNarrowLayout"
            anchors.centerIn: parent
            spacing: screen.wide ? screen.wideGap : 0

            HeroCopy {
                visible: screen.wide
                width: visible ? screen.heroWidth : 0
                anchors.verticalCenter: parent.verticalCenter
                s: screen.s
                spacing: 20 * screen.s
                headlineObjectName: "resetHeadline"
                headline: reset.view.headline
                body: reset.view.heroText
                fitHeadline: true
                // Two lines at most 54 × scale high; smaller when a line would not fit.
                headlineSize: 54 * screen.s
                headlineWeight: Font.Black
                headlineLetterSpacing: -0.5
                headlineLineHeight: 1.04
                bodySize: 17 * screen.s
                bodyLineHeight: 1.35
            }
            FocusScope {
                id: card
                anchors.verticalCenter: parent.verticalCenter
                width: screen.cardWidth
                height: glass.height
                focus: true

                GlassCard {
                    id: glass
                    objectName: "resetCard"
                    width: card.width
                    height: (reset.view.form.completed ? done.implicitHeight : form.implicitHeight) + 2 * glass.padding
                    radius: 28 * screen.s
                    padding: 28 * screen.s
                    tint: AppColors.alpha(AppColors.inkForm, 0.74)
                    borderColor: AppColors.rim
                    glowColor: AppColors.alpha(AppColors.black, 0.45)
                    glowRadius: 26 * screen.s

                    ColumnLayout {
                        id: form
                        objectName: "resetForm"
                        visible: !reset.view.form.completed
                        width: glass.width - 2 * glass.padding
                        spacing: 0

                        BackButton {
                            objectName: "resetBack"
                            Layout.leftMargin: -10 * screen.s
                            Layout.preferredWidth: 44 * screen.s
                            Layout.preferredHeight: 44 * screen.s
                            s: screen.s
                            onClicked: reset.backToSignIn()
                        }
                        PlainText {
                            objectName: "resetTitle"
                            Layout.fillWidth: true
                            Layout.topMargin: 6 * screen.s
                            text: reset.view.title
                            color: AppColors.white
                            wrapMode: Text.Wrap
                            font.pixelSize: 32 * screen.s
                            font.weight: Font.ExtraBold
                        }
                        PlainText {
                            objectName: "resetSubtitle"
                            Layout.fillWidth: true
                            Layout.topMargin: 8 * screen.s
                            Layout.bottomMargin: 20 * screen.s
                            text: reset.view.subtitle
                            color: AppColors.alpha(AppColors.white, 0.66)
                            wrapMode: Text.Wrap
                            font.pixelSize: 15 * screen.s
                        }

                        // Token mode.
                        GlassTextField {
                            id: tokenField
                            visible: reset.view.form.tokenMode
                            Layout.fillWidth: true
                            s: screen.s
                            inputName: "tokenField"
                            label: reset.view.tokenLabel
                            iconName: "key"
                            hint: reset.view.tokenHint
                            text: reset.view.form.token
                            focus: screen.tokenMode
                            onEdited: (value) => reset.setToken(value)
                            onAccepted: newPasswordField.takeFocus()
                        }
                        GlassTextField {
                            id: newPasswordField
                            visible: reset.view.form.tokenMode
                            Layout.fillWidth: true
                            Layout.topMargin: 14 * screen.s
                            s: screen.s
                            inputName: "newPasswordField"
                            label: reset.view.newPasswordLabel
                            iconName: "lock"
                            hint: reset.view.newPasswordHint
                            obscured: true
                            text: reset.view.form.newPassword
                            onEdited: (value) => reset.setNewPassword(value)
                            onAccepted: confirmField.takeFocus()
                        }
                        GlassTextField {
                            id: confirmField
                            visible: reset.view.form.tokenMode
                            Layout.fillWidth: true
                            Layout.topMargin: 14 * screen.s
                            s: screen.s
                            inputName: "confirmPasswordField"
                            label: reset.view.confirmLabel
                            iconName: "lock_reset"
                            hint: reset.view.confirmHint
                            obscured: true
                            text: reset.view.form.confirmPassword
                            onEdited: (value) => reset.setConfirmPassword(value)
                            onAccepted: reset.submit()
                        }

                        // E-mail mode.
                        GlassTextField {
                            visible: !reset.view.form.tokenMode
                            Layout.fillWidth: true
                            s: screen.s
                            inputName: "resetEmailField"
                            label: reset.view.emailLabel
                            iconName: "mail"
                            hint: reset.view.emailHint
                            text: reset.view.form.email
                            focus: !screen.tokenMode
                            onEdited: (value) => reset.setEmail(value)
                            onAccepted: reset.submit()
                        }

                        PlainText {
                            objectName: "resetNotice"
                            visible: reset.view.form.notice.length > 0
                            Layout.fillWidth: true
                            Layout.topMargin: 14 * screen.s
                            text: reset.view.form.notice
                            color: AppColors.cyanOpacity(0.88)
                            wrapMode: Text.Wrap
                            font.pixelSize: 13.5 * screen.s
                        }
                        PlainText {
                            objectName: "resetError"
                            visible: reset.view.form.error.length > 0
                            Layout.fillWidth: true
                            Layout.topMargin: 14 * screen.s
                            text: reset.view.form.error
                            color: AppColors.fieldError
                            wrapMode: Text.Wrap
                            font.pixelSize: 13.5 * screen.s
                        }
                        PillButton {
                            objectName: "resetSubmit"
                            Layout.fillWidth: true
                            Layout.topMargin: 20 * screen.s
                            Layout.preferredHeight: 56 * screen.s
                            s: screen.s
                            text: reset.view.buttonLabel
                            fontSize: 16 * screen.s
                            fontWeight: Font.ExtraBold
                            onClicked: reset.submit()
                        }
                        LinkButton {
                            objectName: "switchModeButton"
                            Layout.alignment: Qt.AlignHCenter
                            Layout.topMargin: 12 * screen.s
                            s: screen.s
                            padding: 8 * screen.s
                            text: reset.view.switchLabel
                            onClicked: reset.switchMode()
                        }
                    }

                    ColumnLayout {
                        id: done
                        objectName: "resetComplete"
                        visible: reset.view.form.completed
                        width: glass.width - 2 * glass.padding
                        spacing: 0
                        onVisibleChanged: if (done.visible) completeBack.forceActiveFocus()
                        Rectangle {
                            Layout.alignment: Qt.AlignHCenter
                            Layout.topMargin: 6 * screen.s
                            implicitWidth: 76 * screen.s
                            implicitHeight: 76 * screen.s
                            radius: width / 2
                            color: AppColors.cyanOpacity(0.12)
                            border.color: AppColors.cyanOpacity(0.6)
                            border.width: 1.5
                            Icon {
                                anchors.centerIn: parent
                                name: "check_cyan"
                                size: 38 * screen.s
                            }
                        }
                        PlainText {
                            objectName: "completeTitle"
                            Layout.alignment: Qt.AlignHCenter
                            Layout.topMargin: 18 * screen.s
                            text: reset.view.completeTitle
                            color: AppColors.white
                            font.pixelSize: 26 * screen.s
                            font.weight: Font.ExtraBold
                        }
                        PlainText {
                            objectName: "completeMessage"
                            Layout.fillWidth: true
                            Layout.topMargin: 10 * screen.s
                            horizontalAlignment: Text.AlignHCenter
                            text: reset.view.completeMessage
                            color: AppColors.alpha(AppColors.white, 0.7)
                            wrapMode: Text.Wrap
                            font.pixelSize: 15 * screen.s
                        }
                        PillButton {
                            id: completeBack
                            objectName: "completeBack"
                            Layout.fillWidth: true
                            Layout.topMargin: 24 * screen.s
                            Layout.preferredHeight: 56 * screen.s
                            s: screen.s
                            text: reset.view.backToSignInLabel
                            fontSize: 16 * screen.s
                            fontWeight: Font.ExtraBold
                            onClicked: reset.backToSignIn()
                        }
                    }
                }
            }
        }
    }
}
