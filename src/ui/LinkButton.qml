import QtQuick
import QtQuick.Controls
import Kelvora

// A text that acts as a link: cyan, underlined while hovered or focused,
// with an optional plain lead-in before it ("No account? " + "Register").
AbstractButton {
    id: link
    property real s: Look.scale
    property string lead
    property real fontSize: 14 * link.s
    property bool bold: true
    property bool underline: false       // always, not only while hovered or focused
    property color tone: AppColors.cyan

    hoverEnabled: true
    Accessible.name: link.text
    // Strong focus is a button's own (off macOS). Said here it made the first
    // start read Qt's whole table of names (0.7 ms) before its first frame.
    padding: 6 * link.s
    Keys.onReturnPressed: link.clicked()
    Keys.onEnterPressed: link.clicked()
    background: null
    contentItem: Row {
        PlainText {
            visible: link.lead.length > 0
            text: link.lead
            color: AppColors.alpha(AppColors.white, 0.66)
            font.pixelSize: link.fontSize
        }
        PlainText {
            text: link.text
            color: link.tone
            font.pixelSize: link.fontSize
            font.weight: link.bold ? Font.Bold : Font.DemiBold
            font.underline: link.underline || link.hovered || link.activeFocus
        }
    }
}
