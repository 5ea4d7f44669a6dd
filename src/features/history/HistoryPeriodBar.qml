pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Kelvora

// ←  period  →   Today   [date] [calendar]; the date wraps under the rest
// where the page is narrow.
Flow {
    id: bar
    required property HistoryModel model
    property real s: Look.scale
    spacing: 10 * bar.s
    Row {
        id: periodRow
        spacing: 6 * bar.s
        width: bar.width - dateRow.width - bar.spacing >= periodRow.implicitWidth
               ? bar.width - dateRow.width - bar.spacing : periodRow.implicitWidth
        IconButton {
            objectName: "previousPeriod"
            anchors.verticalCenter: parent.verticalCenter
            s: bar.s
            iconName: "chevron_left"
            tip: bar.model.view.previousTip
            Accessible.name: bar.model.view.previousTip
            onClicked: bar.model.step(-1)
        }
        PlainText {
            objectName: "periodLabel"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, bar.width - todayLink.width - 120 * bar.s)
            elide: Text.ElideRight
            text: bar.model.view.periodLabel
            color: AppColors.white
            font.pixelSize: 17 * bar.s
            font.weight: Font.DemiBold
        }
        IconButton {
            objectName: "nextPeriod"
            anchors.verticalCenter: parent.verticalCenter
            s: bar.s
            iconName: "chevron_right"
            tip: bar.model.view.nextTip
            Accessible.name: bar.model.view.nextTip
            enabled: bar.model.view.canGoNext
            opacity: enabled ? 1 : 0.35
            onClicked: bar.model.step(1)
        }
        LinkButton {
            id: todayLink
            objectName: "showToday"
            anchors.verticalCenter: parent.verticalCenter
            s: bar.s
            fontSize: 13 * bar.s
            text: bar.model.view.todayLabel
            onClicked: bar.model.showToday()
        }
    }
    Row {
        id: dateRow
        spacing: 4 * bar.s
        GlassTextField {
            id: dateField
            width: 150 * bar.s
            s: bar.s
            inputName: "dateField"
            hint: bar.model.view.dateHint
            text: bar.model.view.dateText
            property bool wrong: false
            errorText: dateField.wrong ? bar.model.view.dateError : ""
            ToolTip.visible: dateField.inputFocused && !dateField.wrong
            ToolTip.text: bar.model.view.dateError
            onEdited: (value) => { dateField.typed = value; dateField.wrong = false }
            property string typed: ""
            onAccepted: dateField.wrong = !bar.model.showDate(dateField.typed || bar.model.view.dateText)
        }
        IconButton {
            id: calendarButton
            objectName: "openCalendar"
            anchors.verticalCenter: dateField.verticalCenter
            s: bar.s
            iconName: "calendar"
            tip: bar.model.view.calendarTip
            onClicked: calendar.open()

            CalendarPopup {
                id: calendar
                s: bar.s
                // Under the date, towards the middle of the page.
                x: dateRow.x + dateRow.width > bar.width / 2 ? calendarButton.width - calendar.width
                                                              : -dateField.width - dateRow.spacing
                chosen: new Date(bar.model.view.dateText + "T12:00:00")
                onPicked: (isoDate) => {
                    dateField.typed = ""
                    dateField.wrong = !bar.model.showDate(isoDate)
                }
            }
        }
    }
}
