import QtQuick
import Kelvora

// Behind a flat control: glass while the pointer is over it, a cyan rim
// while it has the keyboard focus.
Rectangle {
    property bool hovered
    property bool focused
    color: hovered ? AppColors.glass : "transparent"
    border.width: focused ? 1.5 : 0
    border.color: AppColors.cyanOpacity(0.6)
}
