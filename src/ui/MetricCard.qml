import QtQuick
import Kelvora

// One headline figure: title, optional subtitle, the value in cyan and an
// optional footer. Every row keeps its height when empty, so cards side by
// side line their values up.
GlassCard {
    id: card
    property real s: Look.scale
    property string title
    property string subtitle
    property string value
    property string footer
    property bool compact: false        // a short phrase rather than a figure: smaller, may wrap
    property string valueObjectName

    padding: 16 * card.s
    implicitHeight: rows.implicitHeight + 2 * card.padding

    Column {
        id: rows
        width: parent.width
        spacing: 4 * card.s
        PlainText {
            width: parent.width
            text: card.title
            color: AppColors.white
            font.pixelSize: 14 * card.s
            font.weight: Font.DemiBold
            elide: Text.ElideRight
        }
        PlainText {
            width: parent.width
            height: 16 * card.s
            text: card.subtitle
            color: AppColors.textDim
            font.pixelSize: 12 * card.s
            elide: Text.ElideRight
        }
        PlainText {
            objectName: card.valueObjectName
            width: parent.width
            height: 38 * card.s
            verticalAlignment: Text.AlignVCenter
            text: card.value
            color: AppColors.cyan
            font.pixelSize: (card.compact ? 18 : 30) * card.s
            font.weight: Font.Bold
            // Figures stay on one line and shrink in narrow cards; a phrase
            // wraps onto two lines and shrinks until both fit the box.
            fontSizeMode: card.compact ? Text.Fit : Text.HorizontalFit
            minimumPixelSize: (card.compact ? 11 : 14) * card.s
            wrapMode: card.compact ? Text.Wrap : Text.NoWrap
            maximumLineCount: card.compact ? 2 : 1
            elide: Text.ElideRight
        }
        PlainText {
            width: parent.width
            height: 14 * card.s
            text: card.footer
            color: AppColors.textFaint
            font.pixelSize: 11 * card.s
        }
    }
}
