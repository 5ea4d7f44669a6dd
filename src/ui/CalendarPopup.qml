pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Kelvora

// A month of days to pick one from, under the control that opens it. The
// arrow keys move by a day or a week, Page Up / Page Down by a month, Enter
// or Space picks, Esc closes; days after `latest` cannot be picked.
Popup {
    id: picker
    objectName: "calendarPopup"
    property real s: Look.scale
    property date chosen: new Date()
    property date latest: new Date()
    signal picked(string isoDate)

    // The day the keyboard is on; its month is the one shown.
    property date cursor: new Date()
    readonly property date monthStart: new Date(picker.cursor.getFullYear(), picker.cursor.getMonth(), 1)
    // The grid starts on the locale's first day of the week.
    readonly property date gridStart: picker.dayAfter(picker.monthStart,
        -((picker.monthStart.getDay() - Qt.locale().firstDayOfWeek + 7) % 7))

    function isoOf(d) {
        return d.getFullYear() + "-" + String(d.getMonth() + 1).padStart(2, "0") + "-"
                + String(d.getDate()).padStart(2, "0")
    }
    function dayAfter(d, days) { return new Date(d.getFullYear(), d.getMonth(), d.getDate() + days) }
    function monthAfter(d, months) {
        // The same day of the month, or the month's last where it is shorter.
        const last = new Date(d.getFullYear(), d.getMonth() + months + 1, 0).getDate()
        return new Date(d.getFullYear(), d.getMonth() + months, Math.min(d.getDate(), last))
    }
    function allowed(d) { return picker.isoOf(d) <= picker.isoOf(picker.latest) }
    function moveTo(d) { picker.cursor = picker.allowed(d) ? d : picker.latest }
    function pick(d) {
        if (!picker.allowed(d))
            return
        picker.picked(picker.isoOf(d))
        picker.close()
    }

    y: parent ? parent.height + 6 * picker.s : 0
    padding: 14 * picker.s
    margins: 8
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onAboutToShow: {
        picker.cursor = picker.chosen
        days.forceActiveFocus()
    }

    background: Rectangle {
        radius: 16 * picker.s
        color: AppColors.inkPanel
        border.color: AppColors.cyanOpacity(0.35)
    }

    // The popup sizes itself to its one child.
    Column {
        spacing: 8 * picker.s

        Item {
            width: days.width
            height: 40 * picker.s
            IconButton {
                objectName: "previousMonth"
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                s: picker.s
                focusPolicy: Qt.NoFocus
                iconName: "chevron_left"
                tip: "Previous month"
                onClicked: picker.moveTo(picker.monthAfter(picker.cursor, -1))
            }
            PlainText {
                objectName: "calendarMonth"
                anchors.centerIn: parent
                text: Qt.locale().standaloneMonthName(picker.cursor.getMonth(), Locale.LongFormat) + " "
                      + picker.cursor.getFullYear()
                color: AppColors.white
                font.pixelSize: 15 * picker.s
                font.weight: Font.DemiBold
            }
            IconButton {
                objectName: "nextMonth"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                s: picker.s
                focusPolicy: Qt.NoFocus
                iconName: "chevron_right"
                tip: "Next month"
                enabled: picker.allowed(picker.monthAfter(picker.monthStart, 1))
                opacity: enabled ? 1 : 0.35
                onClicked: picker.moveTo(picker.monthAfter(picker.cursor, 1))
            }
        }

        Row {
            Repeater {
                model: 7
                PlainText {
                    required property int index
                    width: 38 * picker.s
                    horizontalAlignment: Text.AlignHCenter
                    text: Qt.locale().dayName((Qt.locale().firstDayOfWeek + index) % 7, Locale.ShortFormat)
                    color: AppColors.textDim
                    font.pixelSize: 12 * picker.s
                }
            }
        }

        Grid {
            id: days
            objectName: "calendarDays"
            columns: 7
            focus: true
            Accessible.role: Accessible.Table
            Accessible.name: "Choose a day"
            Keys.onLeftPressed: picker.moveTo(picker.dayAfter(picker.cursor, -1))
            Keys.onRightPressed: picker.moveTo(picker.dayAfter(picker.cursor, 1))
            Keys.onUpPressed: picker.moveTo(picker.dayAfter(picker.cursor, -7))
            Keys.onDownPressed: picker.moveTo(picker.dayAfter(picker.cursor, 7))
            Keys.onPressed: (event) => {
                if (event.key === Qt.Key_PageUp || event.key === Qt.Key_PageDown) {
                    picker.moveTo(picker.monthAfter(picker.cursor, event.key === Qt.Key_PageUp ? -1 : 1))
                    event.accepted = true
                }
            }
            Keys.onReturnPressed: picker.pick(picker.cursor)
            Keys.onEnterPressed: picker.pick(picker.cursor)
            Keys.onSpacePressed: picker.pick(picker.cursor)

            Repeater {
                model: 42
                AbstractButton {
                    id: cell
                    required property int index
                    readonly property date day: picker.dayAfter(picker.gridStart, cell.index)
                    readonly property bool inMonth: cell.day.getMonth() === picker.cursor.getMonth()
                    readonly property bool isChosen: picker.isoOf(cell.day) === picker.isoOf(picker.chosen)
                    readonly property bool isCursor: picker.isoOf(cell.day) === picker.isoOf(picker.cursor)
                    objectName: "calendarDay_" + picker.isoOf(cell.day)
                    width: 38 * picker.s
                    height: 34 * picker.s
                    focusPolicy: Qt.NoFocus
                    hoverEnabled: true
                    enabled: picker.allowed(cell.day)
                    Accessible.name: cell.day.toLocaleDateString(Qt.locale(), Locale.LongFormat)
                    onClicked: picker.pick(cell.day)
                    background: Rectangle {
                        radius: 10 * picker.s
                        color: cell.isChosen ? AppColors.cyanOpacity(0.35)
                                             : cell.hovered ? AppColors.alpha(AppColors.white, 0.08) : "transparent"
                        border.width: cell.isCursor && days.activeFocus ? 2 : 0
                        border.color: AppColors.cyan
                    }
                    contentItem: PlainText {
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        text: cell.day.getDate()
                        color: !cell.enabled ? AppColors.textFaint : cell.inMonth ? AppColors.white : AppColors.textDim
                        opacity: cell.enabled ? 1 : 0.5
                        font.pixelSize: 14 * picker.s
                        font.weight: cell.isChosen ? Font.Bold : Font.Normal
                    }
                }
            }
        }
    }
}
