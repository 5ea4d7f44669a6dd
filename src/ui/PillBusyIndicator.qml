import QtQuick.Controls

// A busy pill's indicator, loaded by address: a page whose pills are never
// busy never loads the control.
BusyIndicator {
    running: true
}
