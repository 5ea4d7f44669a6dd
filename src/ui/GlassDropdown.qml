pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Kelvora

// A glass box with a leading icon that drops down a list of texts and shows
// the chosen one. It reports a choice with `chosen(text)` and shows what
// `currentIndex` says, so the owner keeps the value.
ComboBox {
    id: dropdown
    property real s: Look.scale
    property string iconName
    signal chosen(string value)

    implicitHeight: 52 * dropdown.s
    font.pixelSize: 15 * dropdown.s
    leftPadding: (dropdown.iconName.length > 0 ? 48 : 16) * dropdown.s
    rightPadding: 40 * dropdown.s
    focusPolicy: Qt.StrongFocus
    onActivated: (index) => dropdown.chosen(dropdown.textAt(index))

    background: Rectangle {
        radius: 16 * dropdown.s
        color: AppColors.alpha(AppColors.white, 0.05)
        border.width: dropdown.activeFocus ? 1.5 : 1
        border.color: dropdown.activeFocus ? AppColors.cyan : AppColors.alpha(AppColors.white, 0.14)
        Icon {
            visible: dropdown.iconName.length > 0
            x: 16 * dropdown.s
            anchors.verticalCenter: parent.verticalCenter
            name: dropdown.iconName
            size: 20 * dropdown.s
            opacity: 0.75
        }
    }
    contentItem: PlainText {
        text: dropdown.displayText
        color: AppColors.white
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        font: dropdown.font
    }
    indicator: Icon {
        x: dropdown.width - width - 14 * dropdown.s
        anchors.verticalCenter: dropdown.verticalCenter
        name: "chevron_right"
        rotation: 90
        size: 18 * dropdown.s
        opacity: 0.75
    }
    delegate: ItemDelegate {
        id: option
        required property int index
        required property string modelData
        objectName: "option_" + option.index
        width: dropdown.width
        highlighted: dropdown.highlightedIndex === option.index
        contentItem: PlainText {
            text: option.modelData
            color: option.index === dropdown.currentIndex ? AppColors.cyan : AppColors.white
            font: dropdown.font
            verticalAlignment: Text.AlignVCenter
        }
    }
    popup: Popup {
        y: dropdown.height + 4 * dropdown.s
        width: dropdown.width
        padding: 4 * dropdown.s
        contentItem: ListView {
            clip: true
            implicitHeight: contentHeight
            model: dropdown.popup.visible ? dropdown.delegateModel : null
            currentIndex: dropdown.highlightedIndex
        }
        background: Rectangle {
            radius: 14 * dropdown.s
            color: AppColors.alpha(AppColors.ink, 0.96)
            border.color: AppColors.cyanOpacity(0.35)
        }
    }
}
