import QtQuick
import Kelvora

// The round back arrow of every full-window screen. Alt+Left and the
// platform's Back key press it while it is shown.
IconButton {
    id: back
    tip: "Back"
    iconName: "arrow_back"

    Shortcut {
        sequences: ["Alt+Left", "Back"]
        enabled: back.visible && back.enabled
        onActivated: back.clicked()
    }
}
