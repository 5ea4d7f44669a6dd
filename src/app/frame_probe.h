#pragma once

class QQmlApplicationEngine;

// Measuring hooks for scripts/bench.sh and scripts/soak.sh, off unless
// KELVORA_PROBE is set. Prints "probe <event> <figures>" lines on standard
// error (first frame, live home, section switches) and takes "go <path>",
// "switch <count>", "frames", "retry" (a failed hub feed) and "quit" lines on
// standard input, so a benchmark drives the shipped program rather than a
// copy of it.
void installFrameProbeIfAsked(QQmlApplicationEngine &engine);
