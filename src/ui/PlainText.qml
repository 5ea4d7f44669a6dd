import QtQuick

// Every text of ours: shown literally, never as markup, so outside data
// (server, LAN, user) can neither style the page nor make it load anything.
Text {
    textFormat: Text.PlainText
}
