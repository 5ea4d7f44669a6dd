#pragma once

#include <QString>

// Folder for pictures UI tests save for people to look at.
QString testArtifactsDir();
