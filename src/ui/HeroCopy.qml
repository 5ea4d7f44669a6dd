import QtQuick
import Kelvora

// A headline with its supporting copy below, as the account screens open.
// With `fitHeadline` a line too long for the width shrinks (down to 24 px)
// instead of wrapping into a third line.
Column {
    id: hero
    property real s: Look.scale
    property string headline
    property string body
    property real headlineSize: 34 * hero.s
    property int headlineWeight: Font.Bold
    property real headlineLetterSpacing: 0
    property real headlineLineHeight: 1.08
    property bool fitHeadline: false
    property real bodySize: 15 * hero.s
    property real bodyLineHeight: 1.25
    property int alignment: Text.AlignLeft
    property string headlineObjectName: "heroHeadline"

    spacing: 10 * hero.s
    PlainText {
        id: headlineText
        objectName: hero.headlineObjectName
        width: hero.width
        height: hero.fitHeadline ? headlineText.contentHeight : headlineText.implicitHeight
        horizontalAlignment: hero.alignment
        text: hero.headline
        color: AppColors.white
        wrapMode: hero.fitHeadline ? Text.NoWrap : Text.Wrap
        fontSizeMode: hero.fitHeadline ? Text.HorizontalFit : Text.FixedSize
        minimumPixelSize: 24
        font.pixelSize: hero.headlineSize
        font.weight: hero.headlineWeight
        font.letterSpacing: hero.headlineLetterSpacing
        lineHeight: hero.headlineLineHeight
    }
    PlainText {
        visible: hero.body.length > 0
        width: hero.width
        horizontalAlignment: hero.alignment
        text: hero.body
        color: AppColors.alpha(AppColors.white, 0.7)
        wrapMode: Text.Wrap
        font.pixelSize: hero.bodySize
        lineHeight: hero.bodyLineHeight
    }
}
