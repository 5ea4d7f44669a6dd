import QtQuick

// One of the outlined line icons under ui/icons, drawn crisply at any scale.
Image {
    property string name
    property real size: 22
    width: size
    height: size
    sourceSize: Qt.size(size * 2, size * 2)
    source: name ? "qrc:/Kelvora/ui/icons/" + name + ".svg" : ""
    fillMode: Image.PreserveAspectFit
    smooth: true
    mipmap: true
}
