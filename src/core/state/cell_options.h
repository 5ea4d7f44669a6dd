#pragma once

// How a cell lives. A cell with autoDispose is dropped (its onDispose
// callbacks run, its loop is told to stop) once nothing watches it; without,
// it lives as long as its scope. The name only shows in error texts.
struct CellOptions
{
    bool autoDispose = false;
    const char *name = nullptr;
};

inline constexpr CellOptions AutoDispose{true, nullptr};
inline constexpr CellOptions KeepAlive{false, nullptr};
