import QtQuick
import Kelvora

// The backdrop picture over the window background, covering its area and
// aligned to the top centre (or as `imageAlignment` says), with an optional
// vignette on top.
Rectangle {
    property bool vignette: true
    property int imageAlignment: Image.AlignTop
    color: AppColors.background
    enabled: false
    Image {
        anchors.fill: parent
        source: "qrc:/Kelvora/assets/images/splash_bg.png"
        fillMode: Image.PreserveAspectCrop
        verticalAlignment: parent.imageAlignment
        horizontalAlignment: Image.AlignHCenter
        asynchronous: true
        smooth: true
    }
    Vignette {
        anchors.fill: parent
        visible: parent.vignette
    }
}
