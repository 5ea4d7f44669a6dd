import QtQuick
import Kelvora

// In place of a hub page's figures when the account has no hub: what to do.
GlassCard {
    id: card
    objectName: "noHubCard"
    property real s: Look.scale
    property string title
    property string text

    height: column.implicitHeight + 2 * card.padding
    padding: 22 * card.s
    Column {
        id: column
        width: card.width - 2 * card.padding
        spacing: 10 * card.s
        Icon { name: "hub"; size: 30 * card.s; color: AppColors.cyan }
        PlainText {
            objectName: "noHubTitle"
            width: column.width
            text: card.title
            color: AppColors.white
            font.pixelSize: 18 * card.s
            font.weight: Font.Bold
            wrapMode: Text.Wrap
        }
        PlainText {
            width: column.width
            text: card.text
            color: AppColors.textDim
            font.pixelSize: 14 * card.s
            wrapMode: Text.Wrap
            lineHeight: 1.2
        }
    }
}
