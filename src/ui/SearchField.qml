import QtQuick
import Kelvora

// One-line search box with a magnifier; reports each edit as it is typed.
// Escape clears it.
GlassTextField {
    id: search
    iconName: "search"
    signal textEdited(string text)
    onEdited: (value) => search.textEdited(value)
    Keys.onEscapePressed: (event) => {
        if (search.text.length === 0) {
            event.accepted = false
            return
        }
        search.text = ""
        search.textEdited("")
    }
}
