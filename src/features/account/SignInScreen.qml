import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects
import Kelvora

// Sign-in with an account made on the mobile app. Narrow windows get a
// single column, wide ones an introduction beside a glass card; the model
// keeps the form, so switching layouts loses nothing.
FocusScope {
    id: screen
    objectName: "signInScreen"
    property string routePath
    // Read outside the chip repeater, where `model` names the delegate's data.
    readonly property var chipList: model.view.chips
    // The wide layout from 840 px on; each layout has its own scale.
    readonly property bool wide: width >= 840
    readonly property real narrowScale: Look.screenScale(width)
    readonly property real wideScale: Look.clampedScale(width, 1440, 0.95, 1.12)

    SignInModel { id: model }

    Backdrop {
        id: backdrop
        anchors.fill: parent
        vignette: !screen.wide
        imageAlignment: screen.wide ? Image.AlignVCenter : Image.AlignTop
    }

    DesktopLoginVignette {
        anchors.fill: parent
        visible: screen.wide
    }

    Loader {
        id: layout
        objectName: "signInLayout"
        anchors.fill: parent
        focus: true
        sourceComponent: screen.wide ? wideLayout : narrowLayout
    }

    Component {
        id: narrowLayout
        NarrowLayout { focus: true }
    }
    Component {
        id: wideLayout
        WideLayout { focus: true }
    }

    // ---- narrow layout -------------------------------------------------

    component NarrowLayout: FocusScope {
        id: narrowRoot
        objectName: "narrowLayout"
        readonly property real s: screen.narrowScale

        AuthHeader {
            id: header
            s: narrowRoot.s
            width: parent.width
        }

        Flickable {
            id: scroller
            anchors.top: header.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            clip: true
            contentWidth: width
            contentHeight: Math.max(height, body.implicitHeight)
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            ColumnLayout {
                id: body
                width: Math.min(scroller.width - 48 * narrowRoot.s, 460 * narrowRoot.s)
                height: scroller.contentHeight
                x: (scroller.width - width) / 2
                spacing: 0

                // 18 % of the height within 48..160, times the scale.
                Item {
                    objectName: "narrowTopGap"
                    Layout.preferredHeight: Math.max(48, Math.min(160, screen.height * 0.18)) * narrowRoot.s
                }
                FormFields {
                    Layout.fillWidth: true
                    s: narrowRoot.s
                    focus: true
                }
                Item { Layout.preferredHeight: 18 * narrowRoot.s }
                PillButton {
                    objectName: "signInButton"
                    Layout.alignment: Qt.AlignHCenter
                    // 82 % of the width within 300..360.
                    Layout.preferredWidth: Math.max(300, Math.min(360, screen.width * 0.82))
                    Layout.preferredHeight: 56 * narrowRoot.s
                    scale_: narrowRoot.s
                    text: model.view.buttonLabel
                    fontSize: 16 * narrowRoot.s
                    onClicked: model.submit()
                }
                Item { Layout.fillHeight: true; Layout.minimumHeight: 24 * narrowRoot.s }
                RegisterLine {
                    Layout.alignment: Qt.AlignHCenter
                    Layout.bottomMargin: 20 * narrowRoot.s
                    s: narrowRoot.s
                    bold: false
                }
            }
        }
    }

    component AuthHeader: Item {
        id: bar
        property real s: 1
        implicitHeight: 60 * s
        ToolButton {
            objectName: "backButton"
            anchors.left: parent.left
            anchors.leftMargin: 8 * bar.s
            anchors.verticalCenter: parent.verticalCenter
            width: 44 * bar.s
            height: width
            focusPolicy: Qt.StrongFocus
            onClicked: model.back()
            ToolTip.visible: hovered
            ToolTip.text: "Back"
            contentItem: Icon { name: "chevron_left"; size: 26 * bar.s }
        }
        PlainText {
            anchors.centerIn: parent
            text: model.view.title
            color: AppColors.cyan
            font.pixelSize: 20 * bar.s
            font.weight: Font.Bold
            font.letterSpacing: 0.5
        }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: Qt.rgba(1, 1, 1, 0.08)
        }
    }

    // ---- wide layout ---------------------------------------------------

    component WideLayout: FocusScope {
        id: wideRoot
        objectName: "wideLayout"
        readonly property real d: screen.wideScale

        RowLayout {
            anchors.fill: parent
            anchors.margins: 30 * wideRoot.d
            spacing: 28 * wideRoot.d

            // The introduction, centred in the height above the footnote.
            Item {
                id: intro
                Layout.fillWidth: true
                Layout.fillHeight: true

                Column {
                    width: Math.min(intro.width, 680)
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.verticalCenterOffset: -footnote.height / 2
                    spacing: 22 * wideRoot.d
                    PlainText {
                        objectName: "signInHeadline"
                        width: parent.width
                        height: contentHeight
                        text: model.view.headline
                        color: "white"
                        // Two lines at most 58 × scale high; smaller when a line would not fit.
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 24
                        font.pixelSize: 58 * wideRoot.d
                        font.letterSpacing: -0.5
                        font.weight: Font.Black
                        lineHeight: 1.04
                    }
                    PlainText {
                        width: parent.width
                        text: model.view.paragraph
                        color: Qt.rgba(1, 1, 1, 0.72)
                        wrapMode: Text.Wrap
                        font.pixelSize: 17 * wideRoot.d
                        lineHeight: 1.35
                    }
                    Flow {
                        width: parent.width
                        spacing: 10 * wideRoot.d
                        Repeater {
                            model: screen.chipList
                            DesktopChip {
                                required property var modelData
                                s: wideRoot.d
                                iconName: modelData.icon
                                label: modelData.label
                            }
                        }
                    }
                }
                PlainText {
                    id: footnote
                    anchors.bottom: parent.bottom
                    width: Math.min(intro.width, 680)
                    text: model.view.footnote
                    color: Qt.rgba(1, 1, 1, 0.45)
                    wrapMode: Text.Wrap
                    font.pixelSize: 13 * wideRoot.d
                }
            }

            GlassCard {
                id: card
                objectName: "signInCard"
                Layout.preferredWidth: 500 * wideRoot.d
                Layout.preferredHeight: cardBody.implicitHeight + 2 * padding
                Layout.alignment: Qt.AlignVCenter
                radius: 28 * wideRoot.d
                padding: 30 * wideRoot.d
                blurSource: backdrop
                tint: Qt.rgba(0.03, 0.06, 0.1, 0.72)
                borderColor: Qt.rgba(1, 1, 1, 0.12)
                glowColor: Qt.rgba(0, 0, 0, 0.5)
                glowRadius: 30 * wideRoot.d

                ColumnLayout {
                    id: cardBody
                    width: parent.width
                    spacing: 0
                    ToolButton {
                        objectName: "backButton"
                        Layout.leftMargin: -10 * wideRoot.d
                        Layout.preferredWidth: 44 * wideRoot.d
                        Layout.preferredHeight: 44 * wideRoot.d
                        focusPolicy: Qt.StrongFocus
                        onClicked: model.back()
                        ToolTip.visible: hovered
                        ToolTip.text: "Back"
                        contentItem: Icon { name: "arrow_back"; size: 22 * wideRoot.d }
                    }
                    PlainText {
                        objectName: "signInCardTitle"
                        Layout.topMargin: 6 * wideRoot.d
                        text: model.view.cardTitle
                        color: "white"
                        font.pixelSize: 34 * wideRoot.d
                        font.weight: Font.Black
                    }
                    PlainText {
                        Layout.fillWidth: true
                        Layout.topMargin: 8 * wideRoot.d
                        Layout.bottomMargin: 22 * wideRoot.d
                        text: model.view.cardSubtitle
                        color: Qt.rgba(1, 1, 1, 0.66)
                        wrapMode: Text.Wrap
                        font.pixelSize: 15 * wideRoot.d
                    }
                    FormFields {
                        Layout.fillWidth: true
                        s: wideRoot.d
                        wide: true
                        focus: true
                    }
                    PillButton {
                        objectName: "signInButton"
                        Layout.fillWidth: true
                        Layout.topMargin: 18 * wideRoot.d
                        Layout.preferredHeight: 58 * wideRoot.d
                        scale_: wideRoot.d
                        text: model.view.wideButtonLabel
                        fontSize: 16 * wideRoot.d
                        fontWeight: Font.Bold
                        onClicked: model.submit()
                    }
                    RegisterLine {
                        Layout.alignment: Qt.AlignHCenter
                        Layout.topMargin: 18 * wideRoot.d
                        s: wideRoot.d
                        bold: true
                    }
                }
            }
        }
    }

    component DesktopChip: Rectangle {
        id: chip
        property real s: 1
        property string iconName
        property string label
        width: chipRow.implicitWidth + 28 * s
        height: 38 * s
        radius: height / 2
        color: Qt.rgba(1, 1, 1, 0.06)
        border.color: Qt.rgba(1, 1, 1, 0.14)
        Row {
            id: chipRow
            anchors.centerIn: parent
            spacing: 8 * chip.s
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: chip.iconName
                size: 18 * chip.s
            }
            PlainText {
                anchors.verticalCenter: parent.verticalCenter
                text: chip.label
                color: Qt.rgba(1, 1, 1, 0.86)
                font.pixelSize: 13.5 * chip.s
                font.weight: Font.DemiBold
            }
        }
    }

    component DesktopLoginVignette: Item {
        id: vignette
        enabled: false
        clip: true
        DiagonalVignette {
            anchors.fill: parent
            startColor: Qt.rgba(0.0, 0.02, 0.05, 0.82)
            middleColor: Qt.rgba(0.01, 0.04, 0.08, 0.55)
            endColor: Qt.rgba(0.0, 0.01, 0.03, 0.88)
        }
        GlowOrb {
            diameter: Math.max(vignette.width, vignette.height) * 0.62
            color: AppColors.cyanOpacity(0.10)
            x: -diameter * 0.38
            y: -diameter * 0.42
        }
        GlowOrb {
            diameter: Math.max(vignette.width, vignette.height) * 0.7
            color: AppColors.cyan2Opacity(0.08)
            x: vignette.width * 0.42
            y: vignette.height - diameter * 0.4
        }
    }

    // ---- the form, shared by both layouts ------------------------------

    component FormFields: FocusScope {
        id: form
        property real s: 1
        property bool wide: false
        implicitHeight: formColumn.implicitHeight

        ColumnLayout {
            id: formColumn
            width: parent.width
            spacing: 0

            FieldLabel { s: form.s; text: model.view.emailLabel }
            GlowField {
                id: emailField
                Layout.fillWidth: true
                Layout.topMargin: 8 * form.s
                s: form.s
                inputName: "emailField"
                focus: true
                text: model.view.email
                hint: model.view.emailHint
                iconName: "mail"
                mark: model.view.emailMark
                glowError: model.view.emailGlowError
                onEdited: (value) => model.setEmail(value)
                onAccepted: passwordField.takeFocus()
            }
            FieldLabel { s: form.s; text: model.view.passwordLabel; Layout.topMargin: 18 * form.s }
            GlowField {
                id: passwordField
                Layout.fillWidth: true
                Layout.topMargin: 8 * form.s
                s: form.s
                inputName: "passwordField"
                text: model.view.password
                hint: form.wide ? model.view.widePasswordHint : model.view.passwordHint
                iconName: "lock"
                obscured: model.view.obscured
                mark: model.view.passwordMark
                glowError: model.view.passwordGlowError
                onEdited: (value) => model.setPassword(value)
                onAccepted: model.submit()
                trailing: ToolButton {
                    objectName: "eyeButton"
                    width: 40 * form.s
                    height: width
                    focusPolicy: Qt.StrongFocus
                    onClicked: model.toggleObscured()
                    ToolTip.visible: hovered
                    ToolTip.text: model.view.showPasswordTip
                    contentItem: Icon {
                        name: model.view.obscured ? "eye_off" : "eye"
                        size: 20 * form.s
                        opacity: 0.55
                    }
                }
            }
            AbstractButton {
                id: forgot
                objectName: "forgotPasswordLink"
                Layout.alignment: Qt.AlignRight
                Layout.topMargin: 6 * form.s
                padding: 6 * form.s
                hoverEnabled: true
                focusPolicy: Qt.StrongFocus
                text: model.view.forgotLabel
                onClicked: model.openForgotPassword()
                Keys.onReturnPressed: model.openForgotPassword()
                Keys.onEnterPressed: model.openForgotPassword()
                background: null
                contentItem: PlainText {
                    text: forgot.text
                    color: AppColors.cyan
                    font.pixelSize: 13.5 * form.s
                    font.weight: Font.Bold
                    font.underline: forgot.hovered || forgot.activeFocus
                }
            }
            PlainText {
                objectName: "signInError"
                visible: model.view.errorText.length > 0
                Layout.fillWidth: true
                Layout.topMargin: 6 * form.s
                text: model.view.errorText
                color: AppColors.fieldError
                wrapMode: Text.Wrap
                font.pixelSize: 13.5 * form.s
            }
        }
    }

    component FieldLabel: PlainText {
        property real s: 1
        color: Qt.rgba(1, 1, 1, 0.78)
        font.pixelSize: 14 * s
        font.weight: Font.DemiBold
    }

    // A glass input whose rim shows its state: red with an error line,
    // cyan while focused, faint otherwise.
    component GlowField: FocusScope {
        id: field
        property real s: 1
        property string inputName
        property string text
        property string hint
        property string iconName
        property bool obscured: false
        property string mark
        property string glowError
        property Component trailing: null
        readonly property bool hasError: glowError.length > 0
        signal edited(string value)
        signal accepted()
        function takeFocus() { input.forceActiveFocus() }

        implicitHeight: box.height + (lineHolder.visible ? lineHolder.height : 0)
        Behavior on implicitHeight { NumberAnimation { duration: 160; easing.type: Easing.OutCubic } }

        readonly property color rimColor: hasError ? AppColors.fieldError
                                          : input.activeFocus ? AppColors.cyan : Qt.rgba(1, 1, 1, 0.14)

        RectangularGlow {
            anchors.fill: box
            glowRadius: 10 * field.s
            spread: 0.1
            cornerRadius: box.radius + glowRadius
            color: Qt.rgba(field.rimColor.r, field.rimColor.g, field.rimColor.b, 0.32)
            opacity: field.hasError || input.activeFocus ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 180 } }
        }
        Rectangle {
            id: box
            width: parent.width
            height: Math.max(54 * field.s, inputColumn.implicitHeight + 20 * field.s)
            radius: 16 * field.s
            color: Qt.rgba(1, 1, 1, 0.05)
            border.width: field.hasError || input.activeFocus ? 1.4 : 1
            border.color: field.rimColor
            Behavior on border.color { ColorAnimation { duration: 180 } }

            Icon {
                id: lead
                anchors.left: parent.left
                anchors.leftMargin: 16 * field.s
                anchors.verticalCenter: parent.verticalCenter
                name: field.iconName
                size: 20 * field.s
                opacity: 0.7
            }
            Column {
                id: inputColumn
                anchors.left: lead.right
                anchors.leftMargin: 12 * field.s
                anchors.right: trailingHolder.left
                anchors.rightMargin: 8 * field.s
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2 * field.s
                TextInput {
                    id: input
                    objectName: field.inputName
                    width: parent.width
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
                PlainText {
                    objectName: field.inputName + "Mark"
                    visible: field.mark.length > 0
                    width: parent.width
                    text: field.mark
                    color: AppColors.fieldError
                    wrapMode: Text.Wrap
                    font.pixelSize: 12 * field.s
                }
            }
            Loader {
                id: trailingHolder
                anchors.right: parent.right
                anchors.rightMargin: 6 * field.s
                anchors.verticalCenter: parent.verticalCenter
                width: item ? item.width : 0
                sourceComponent: field.trailing
            }
        }
        Item {
            id: lineHolder
            anchors.top: box.bottom
            width: parent.width
            height: errorLine.implicitHeight + 6 * field.s
            visible: opacity > 0
            opacity: field.hasError ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 160 } }
            PlainText {
                id: errorLine
                objectName: field.inputName + "Error"
                y: 6 * field.s
                leftPadding: 4 * field.s
                width: parent.width
                text: field.glowError
                color: AppColors.fieldError
                wrapMode: Text.Wrap
                font.pixelSize: 12.5 * field.s
            }
        }
    }

    component RegisterLine: AbstractButton {
        id: line
        property real s: 1
        property bool bold: false
        objectName: "registerLink"
        hoverEnabled: true
        focusPolicy: Qt.StrongFocus
        padding: 6 * s
        onClicked: model.openRegister()
        Keys.onReturnPressed: model.openRegister()
        Keys.onEnterPressed: model.openRegister()
        background: null
        contentItem: Row {
            PlainText {
                text: model.view.registerPrompt
                color: Qt.rgba(1, 1, 1, 0.66)
                font.pixelSize: 14 * line.s
            }
            PlainText {
                text: model.view.registerLabel
                color: AppColors.cyan
                font.pixelSize: 14 * line.s
                font.weight: line.bold ? Font.Bold : Font.DemiBold
                font.underline: line.hovered || line.activeFocus
            }
        }
    }
}
