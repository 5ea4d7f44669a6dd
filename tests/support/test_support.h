#pragma once

#include <QString>

// Folder for pictures UI tests save for people to look at.
QString testArtifactsDir();

// A helper's failed check ends the test function too.
#define CHECKED(call)                                                                                        \
    do {                                                                                                     \
        call;                                                                                                \
        if (QTest::currentTestFailed())                                                                      \
            return;                                                                                          \
    } while (false)
