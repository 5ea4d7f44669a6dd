#pragma once

class QQmlEngine;
class QQmlApplicationEngine;

// Keeps QML off the network: the engine may load qrc: and file: addresses
// only, so no text, image or script of a page can make it fetch anything.
void restrictToLocalResources(QQmlEngine &engine);

// Loads the program's root view into the engine, exactly as the program
// runs it; false when the view could not be created.
bool loadRootView(QQmlApplicationEngine &engine);
