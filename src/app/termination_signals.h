#pragma once

class QCoreApplication;

// Makes a request from the system to end the program (SIGTERM or SIGINT; on
// Windows the end of the session or a console close) quit through the event
// loop, so exec() returns 0 and teardown runs as after closing the window.
// When the loop ends, preference writes still pending are written at once.
// A second signal ends the program at once, as without this.
void installQuitOnTerminationSignals(QCoreApplication &app);
