import QtQuick
import Kelvora

// A glass card holding a form: an optional title, then the fields in one
// column that sets the card's height.
GlassCard {
    id: card
    property real s: Look.scale
    property string title
    property real spacing: 12 * card.s
    default property alias fields: column.data

    radius: 24 * card.s
    padding: 24 * card.s
    tint: AppColors.alpha(AppColors.ink, 0.7)
    implicitHeight: column.implicitHeight + 2 * card.padding

    Column {
        id: column
        width: parent.width
        spacing: card.spacing
        PlainText {
            objectName: "formCardTitle"
            visible: card.title.length > 0
            width: parent.width
            text: card.title
            color: AppColors.white
            wrapMode: Text.Wrap
            font.pixelSize: 20 * card.s
            font.weight: Font.Bold
        }
    }
}
