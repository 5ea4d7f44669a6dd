pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Kelvora

// A modal panel over a darkened window. Closes by its buttons or, unless
// `dismissible` is false, by a click outside or Escape.
Popup {
    id: dialog
    property string title
    property real s: Look.scale
    property bool dismissible: true
    // Panel colour and how far the window behind is darkened. A glass dialog
    // asks for less of both, but the page's text must never show through the
    // dialog's own: the panel is always opaque (legibility first), and the
    // page around it is dimmed at least this much.
    property color tint: AppColors.alpha(AppColors.ink, 0.94)
    property real dimming: 0.6
    readonly property real minDimming: 0.55
    default property alias content: body.data

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    width: Math.min(420 * s, (parent ? parent.width : 420) - 48)
    padding: 22 * s
    closePolicy: dismissible ? (Popup.CloseOnEscape | Popup.CloseOnPressOutside) : Popup.NoAutoClose

    Overlay.modal: Rectangle {
        objectName: "dialogDim"
        color: AppColors.alpha(AppColors.black, Math.max(dialog.dimming, dialog.minDimming))
    }
    background: Rectangle {
        objectName: "dialogPanel"
        radius: 20 * dialog.s
        color: AppColors.alpha(dialog.tint, 1)
        border.color: AppColors.cyanOpacity(0.35)
    }
    // The popup sizes itself to its one child.
    Column {
        width: dialog.availableWidth
        spacing: 14 * dialog.s
        PlainText {
            objectName: "dialogTitle"
            visible: dialog.title.length > 0
            width: dialog.availableWidth
            text: dialog.title
            color: AppColors.white
            wrapMode: Text.Wrap
            font.pixelSize: 18 * dialog.s
            font.weight: Font.Bold
        }
        Column {
            id: body
            width: dialog.availableWidth
            spacing: 10 * dialog.s
        }
    }
}
