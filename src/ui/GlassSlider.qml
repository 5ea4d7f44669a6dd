import QtQuick
import QtQuick.Controls
import Kelvora

// A slider on a glass track with a cyan fill. `moved` comes from the user
// alone (drag, click, arrow keys); a value set by the program sends nothing.
Slider {
    id: slider
    property real s: Look.scale

    implicitHeight: 36 * slider.s
    focusPolicy: Qt.StrongFocus
    background: Item {
        x: slider.leftPadding
        y: slider.topPadding + slider.availableHeight / 2 - height / 2
        width: slider.availableWidth
        height: 6 * slider.s
        Rectangle {
            anchors.fill: parent
            radius: height / 2
            color: AppColors.alpha(AppColors.white, 0.12)
        }
        Rectangle {
            width: slider.visualPosition * parent.width
            height: parent.height
            radius: height / 2
            color: slider.enabled ? AppColors.cyan : AppColors.textFaint
        }
    }
    handle: Rectangle {
        x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - width)
        y: slider.topPadding + slider.availableHeight / 2 - height / 2
        width: 20 * slider.s
        height: width
        radius: width / 2
        color: slider.pressed ? AppColors.cyan2 : AppColors.white
        border.width: slider.activeFocus ? 3 : 1
        border.color: AppColors.cyanOpacity(slider.activeFocus ? 0.8 : 0.5)
    }
}
