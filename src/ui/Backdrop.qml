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
        source: Pictures.url("assets/images/splash_bg")
        // Made and held at half size (1 MiB, not 4): it is soft and lies
        // mostly behind blurred glass, so scaling it up costs no visible
        // detail, and a start decodes a quarter of the pixels.
        sourceSize.width: 640
        sourceSize.height: 400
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
