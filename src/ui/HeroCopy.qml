import QtQuick
import Kelvora

// A headline with its supporting copy below, as the account screens open.
Column {
    id: hero
    property real s: Look.scale
    property string headline
    property string body
    property real headlineSize: 34 * hero.s
    property int alignment: Text.AlignLeft
    property string headlineObjectName: "heroHeadline"

    spacing: 10 * hero.s
    PlainText {
        objectName: hero.headlineObjectName
        width: parent.width
        horizontalAlignment: hero.alignment
        text: hero.headline
        color: AppColors.white
        wrapMode: Text.Wrap
        font.pixelSize: hero.headlineSize
        font.weight: Font.Bold
        lineHeight: 1.08
    }
    PlainText {
        visible: hero.body.length > 0
        width: parent.width
        horizontalAlignment: hero.alignment
        text: hero.body
        color: AppColors.alpha(AppColors.white, 0.7)
        wrapMode: Text.Wrap
        font.pixelSize: 15 * hero.s
        lineHeight: 1.25
    }
}
