#pragma once

class QByteArray;
class QQmlApplicationEngine;

// Measuring and driving hooks for scripts/bench.sh, scripts/soak.sh and the
// walk through every page, off unless KELVORA_PROBE is set. Prints "probe
// <event> <figures>" lines on standard error (first frame, live home, section
// switches) and takes lines on standard input: "go <path>", "switch <count>",
// "frames", "retry" (a failed hub feed), "click <objectName>" (a real mouse
// click on the shown item), "type <objectName> <text>", "key Escape|Return|
// Tab|F5", "text <objectName>", "where <objectName>" (its box in the window),
// "popups" (how many are open), "animations" (those running) and "quit";
// so the scripts drive the shipped program rather than a copy of it.
void installFrameProbeIfAsked(QQmlApplicationEngine &engine);
// Prints "probe <event>" when KELVORA_PROBE is set; nothing otherwise.
void noteToProbe(const QByteArray &event);
