import QtQuick
import Kelvora

// A 1-pixel rule between rows; an indented one starts a little in.
Item {
    id: divider
    property real s: Look.scale
    property bool indented: false
    implicitHeight: 1
    Rectangle {
        x: divider.indented ? 8 * divider.s : 0
        width: divider.width - x
        height: 1
        color: AppColors.alpha(AppColors.white, 0.08)
    }
}
