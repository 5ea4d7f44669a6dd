pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kelvora

// The terms of service in a modal dialog; the text scrolls inside its box
// while the title row and "Close" stay put. Open it with open().
ModalDialog {
    id: dialog
    objectName: "termsModal"
    s: Look.scale
    width: Math.min(520 * dialog.s, (dialog.parent ? dialog.parent.width : 520) - 48)
    // Glass: the page behind stays in view through panel and dimming.
    tint: AppColors.alpha(AppColors.ink, 0.72)
    dimming: 0.35

    TermsModel { id: terms }

    RowLayout {
        width: dialog.availableWidth
        PlainText {
            objectName: "termsTitle"
            Layout.fillWidth: true
            text: terms.view.title
            color: AppColors.white
            font.pixelSize: 19 * dialog.s
            font.weight: Font.Bold
        }
        ToolButton {
            id: closeIcon
            objectName: "termsCloseIcon"
            Layout.preferredWidth: 40 * dialog.s
            Layout.preferredHeight: 40 * dialog.s
            onClicked: dialog.close()
            ToolTip.visible: closeIcon.hovered
            ToolTip.text: terms.view.closeLabel
            contentItem: Icon { name: "close"; size: 20 * dialog.s }
        }
    }

    Flickable {
        id: box
        objectName: "termsBox"
        width: dialog.availableWidth
        height: terms.view.boxHeight * dialog.s
        clip: true
        contentWidth: box.width
        contentHeight: termsText.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
        PlainText {
            id: termsText
            objectName: "termsText"
            width: box.width - 12 * dialog.s
            text: terms.view.text
            color: AppColors.textSoft
            wrapMode: Text.Wrap
            font.pixelSize: 14 * dialog.s
            lineHeight: 1.25
        }
    }

    LinkButton {
        id: closeButton
        objectName: "termsClose"
        x: dialog.availableWidth - closeButton.width
        s: dialog.s
        padding: 8 * dialog.s
        fontSize: 15 * dialog.s
        text: terms.view.closeLabel
        onClicked: dialog.close()
    }
}
