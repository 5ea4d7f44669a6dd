pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Kelvora

// A modal list of choices under a title and an optional note. Rows come
// from `options` (roles label, description, current); the current one is
// cyan with a check. Click, or arrows and Enter, choose: the sheet closes
// and sends `chosen(index)`. Escape or a click outside closes it unchosen.
ModalDialog {
    id: sheet
    property string note
    property alias options: list.model
    property string rowObjectPrefix: "option_"
    property int startIndex: 0            // where the arrow keys start
    signal chosen(int index)

    function choose(index) {
        sheet.close()
        sheet.chosen(index)
    }

    onOpened: {
        list.currentIndex = Math.max(0, sheet.startIndex)
        list.forceActiveFocus()
    }

    PlainText {
        objectName: "sheetNote"
        visible: sheet.note.length > 0
        width: parent.width
        text: sheet.note
        color: AppColors.textDim
        wrapMode: Text.Wrap
        font.pixelSize: 13.5 * sheet.s
    }
    ListView {
        id: list
        width: parent.width
        height: list.contentHeight
        interactive: false
        spacing: 6 * sheet.s
        keyNavigationEnabled: true
        highlightFollowsCurrentItem: false
        Keys.onReturnPressed: sheet.choose(list.currentIndex)
        Keys.onEnterPressed: sheet.choose(list.currentIndex)
        delegate: AbstractButton {
            id: option
            required property int index
            required property string label
            required property string description
            required property bool current
            objectName: sheet.rowObjectPrefix + option.index
            width: list.width
            implicitHeight: texts.implicitHeight + 20 * sheet.s
            hoverEnabled: true
            focusPolicy: Qt.NoFocus
            onClicked: sheet.choose(option.index)
            background: Rectangle {
                radius: 12 * sheet.s
                color: option.current ? AppColors.cyanOpacity(0.12)
                                      : option.hovered ? AppColors.glass : "transparent"
                border.width: list.activeFocus && list.currentIndex === option.index ? 1.5 : 1
                border.color: option.current || (list.activeFocus && list.currentIndex === option.index)
                              ? AppColors.cyanOpacity(0.6) : AppColors.rim
            }
            Item {
                id: optionBody
                anchors.fill: option
                Column {
                    id: texts
                    anchors.left: optionBody.left
                    anchors.leftMargin: 12 * sheet.s
                    anchors.right: check.left
                    anchors.rightMargin: 8 * sheet.s
                    anchors.verticalCenter: optionBody.verticalCenter
                    spacing: 3 * sheet.s
                    PlainText {
                        width: texts.width
                        text: option.label
                        color: option.current ? AppColors.cyan : AppColors.white
                        wrapMode: Text.Wrap
                        font.pixelSize: 15 * sheet.s
                        font.weight: Font.DemiBold
                    }
                    PlainText {
                        width: texts.width
                        visible: option.description.length > 0
                        text: option.description
                        color: AppColors.textDim
                        wrapMode: Text.Wrap
                        font.pixelSize: 12.5 * sheet.s
                    }
                }
                Icon {
                    id: check
                    objectName: option.current ? "currentCheck" : ""
                    anchors.right: optionBody.right
                    anchors.rightMargin: 12 * sheet.s
                    anchors.verticalCenter: optionBody.verticalCenter
                    visible: option.current
                    name: "check_circle"
                    size: 20 * sheet.s
                    color: AppColors.cyan
                }
            }
        }
    }
}
