pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Kelvora

// The sign-in form's fields, shared by the narrow and the wide layout.
FocusScope {
    id: fields
    property SignInModel form
    property real s: 1
    property bool wide: false
    implicitHeight: formColumn.implicitHeight

    ColumnLayout {
        id: formColumn
        width: fields.width
        spacing: 0

        GlassTextField {
            id: emailField
            Layout.fillWidth: true
            s: fields.s
            inputName: "emailField"
            focus: true
            label: fields.form.view.emailLabel
            text: fields.form.view.form.email
            hint: fields.form.view.emailHint
            iconName: "mail"
            mark: fields.form.view.form.emailMark
            errorText: fields.form.view.form.emailGlowError
            onEdited: (value) => fields.form.setEmail(value)
            onAccepted: passwordField.takeFocus()
        }
        GlassTextField {
            id: passwordField
            Layout.fillWidth: true
            Layout.topMargin: 18 * fields.s
            s: fields.s
            inputName: "passwordField"
            label: fields.form.view.passwordLabel
            text: fields.form.view.form.password
            hint: fields.wide ? fields.form.view.widePasswordHint : fields.form.view.passwordHint
            iconName: "lock"
            obscured: fields.form.view.form.obscured
            showEye: true
            eyeTip: fields.form.view.showPasswordTip
            mark: fields.form.view.form.passwordMark
            errorText: fields.form.view.form.passwordGlowError
            onEdited: (value) => fields.form.setPassword(value)
            onAccepted: fields.form.submit()
            onEyeToggled: fields.form.toggleObscured()
        }
        LinkButton {
            objectName: "forgotPasswordLink"
            Layout.alignment: Qt.AlignRight
            Layout.topMargin: 6 * fields.s
            s: fields.s
            fontSize: 13.5 * fields.s
            text: fields.form.view.forgotLabel
            onClicked: fields.form.openForgotPassword()
        }
        PlainText {
            objectName: "signInError"
            visible: fields.form.view.form.errorText.length > 0
            Layout.fillWidth: true
            Layout.topMargin: 6 * fields.s
            text: fields.form.view.form.errorText
            color: AppColors.fieldError
            wrapMode: Text.Wrap
            font.pixelSize: 13.5 * fields.s
        }
    }
}
