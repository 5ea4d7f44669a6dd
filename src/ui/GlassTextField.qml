pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Kelvora

// A glass input whose rim shows its state: red with an error line, cyan
// while focused, faint otherwise. Optional label above, leading icon, a
// message inside the box (`mark`) and an eye button for secrets.
FocusScope {
    id: field
    property real s: Look.scale
    property string inputName            // objectName of the input; "<name>Mark" / "<name>Error" for its lines
    property string label
    property string text
    property string hint
    property string iconName
    property bool obscured: false
    property bool showEye: false
    property string eyeTip
    property string mark                 // message shown inside the box
    property string errorText            // red rim and the line under the box
    readonly property bool hasError: field.errorText.length > 0
    readonly property bool inputFocused: input.activeFocus
    signal edited(string value)
    signal accepted()
    signal eyeToggled()
    function takeFocus() { input.forceActiveFocus() }

    implicitHeight: labelText.height + box.height + (lineHolder.visible ? lineHolder.height : 0)
    Behavior on implicitHeight { NumberAnimation { duration: 160; easing.type: Easing.OutCubic } }

    readonly property color rimColor: field.hasError ? AppColors.fieldError
                                      : input.activeFocus ? AppColors.cyan : AppColors.alpha(AppColors.white, 0.14)

    // The label's line plus its gap; a Text's own height would feed back
    // into its implicit height.
    Item {
        id: labelText
        visible: field.label.length > 0
        width: field.width
        height: visible ? labelLine.implicitHeight + 8 * field.s : 0
        PlainText {
            id: labelLine
            text: field.label
            color: AppColors.textSoft
            font.pixelSize: 14 * field.s
            font.weight: Font.DemiBold
        }
    }
    SoftGlow {
        anchors.fill: box
        glowRadius: 10 * field.s
        spread: 0.1
        cornerRadius: box.radius + glowRadius
        color: AppColors.alpha(field.rimColor, 0.32)
        opacity: field.hasError || input.activeFocus ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 180 } }
    }
    Rectangle {
        id: box
        anchors.top: labelText.bottom
        width: parent.width
        height: Math.max(54 * field.s, inputColumn.implicitHeight + 20 * field.s)
        radius: 16 * field.s
        color: AppColors.alpha(AppColors.white, 0.05)
        border.width: field.hasError || input.activeFocus ? 1.4 : 1
        border.color: field.rimColor
        Behavior on border.color { ColorAnimation { duration: 180 } }

        Icon {
            id: lead
            anchors.left: parent.left
            anchors.leftMargin: 16 * field.s
            anchors.verticalCenter: parent.verticalCenter
            visible: field.iconName.length > 0
            width: visible ? size : 0
            name: field.iconName
            size: 20 * field.s
            opacity: 0.7
        }
        Column {
            id: inputColumn
            anchors.left: lead.right
            anchors.leftMargin: (lead.visible ? 12 : 16) * field.s
            anchors.right: eye.left
            anchors.rightMargin: 8 * field.s
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2 * field.s
            TextInput {
                id: input
                objectName: field.inputName
                width: parent.width
                focus: true
                activeFocusOnTab: true
                Accessible.role: Accessible.EditableText
                Accessible.name: field.label.length > 0 ? field.label : field.hint
                Accessible.passwordEdit: field.obscured
                text: field.text
                color: AppColors.white
                selectionColor: AppColors.cyanOpacity(0.4)
                selectedTextColor: AppColors.white
                font.pixelSize: 16 * field.s
                echoMode: field.obscured ? TextInput.Password : TextInput.Normal
                passwordCharacter: "\u2022"
                clip: true
                selectByMouse: true
                onTextEdited: field.edited(input.text)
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
                    color: AppColors.hint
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
        ToolButton {
            id: eye
            objectName: "eyeButton"
            anchors.right: parent.right
            anchors.rightMargin: 6 * field.s
            anchors.verticalCenter: parent.verticalCenter
            visible: field.showEye
            width: visible ? 40 * field.s : 0
            height: 40 * field.s
            focusPolicy: Qt.StrongFocus
            onClicked: field.eyeToggled()
            ToolTip.visible: eye.hovered && field.eyeTip.length > 0
            ToolTip.text: field.eyeTip
            contentItem: Icon {
                name: field.obscured ? "eye_off" : "eye"
                size: 20 * field.s
                opacity: 0.55
            }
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
            text: field.errorText
            color: AppColors.fieldError
            wrapMode: Text.Wrap
            font.pixelSize: 12.5 * field.s
        }
    }
}
