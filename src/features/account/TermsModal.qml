import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kelvora

// The terms of service in a modal dialog; the text scrolls inside its box
// while the title row and "Close" stay put. Open it with open().
ModalDialog {
    id: dialog
    objectName: "termsModal"
    scale_: Look.scale
    width: Math.min(520 * scale_, (parent ? parent.width : 520) - 48)

    TermsModel { id: terms }

    RowLayout {
        width: parent.width
        PlainText {
            objectName: "termsTitle"
            Layout.fillWidth: true
            text: terms.view.title
            color: "white"
            font.pixelSize: 19 * dialog.scale_
            font.weight: Font.Bold
        }
        ToolButton {
            objectName: "termsCloseIcon"
            Layout.preferredWidth: 40 * dialog.scale_
            Layout.preferredHeight: 40 * dialog.scale_
            onClicked: dialog.close()
            ToolTip.visible: hovered
            ToolTip.text: terms.view.closeLabel
            contentItem: Icon { name: "close"; size: 20 * dialog.scale_ }
        }
    }

    Flickable {
        id: box
        objectName: "termsBox"
        width: parent.width
        height: terms.view.boxHeight * dialog.scale_
        clip: true
        contentWidth: width
        contentHeight: termsText.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
        PlainText {
            id: termsText
            objectName: "termsText"
            width: box.width - 12 * dialog.scale_
            text: terms.view.text
            color: Qt.rgba(1, 1, 1, 0.78)
            wrapMode: Text.Wrap
            font.pixelSize: 14 * dialog.scale_
            lineHeight: 1.25
        }
    }

    AbstractButton {
        id: closeButton
        objectName: "termsClose"
        x: parent.width - width
        padding: 8 * dialog.scale_
        hoverEnabled: true
        focusPolicy: Qt.StrongFocus
        text: terms.view.closeLabel
        onClicked: dialog.close()
        background: null
        contentItem: PlainText {
            text: closeButton.text
            color: AppColors.cyan
            font.pixelSize: 15 * dialog.scale_
            font.weight: Font.Bold
        }
    }
}
