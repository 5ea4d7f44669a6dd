import QtQuick
import Kelvora

// The connection bar of a hub page outside the shell, with its own model;
// loaded by address, so pages without it never load the bar's types.
ConnectionBar {
    model: ConnectionModel {}
}
