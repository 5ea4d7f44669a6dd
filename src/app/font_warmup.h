#pragma once

#include <thread>

// Fills the system's font list on a thread of its own while the window's
// pages load. Left to itself, Qt fills it from the page loader's thread the
// first time a style asks for a font, and the window then waits for it
// (fontconfig reads and parses its whole configuration first). Made right
// after the application object; joined when it goes out of scope.
class FontWarmup
{
public:
    FontWarmup();
    ~FontWarmup();
    FontWarmup(const FontWarmup &) = delete;
    FontWarmup &operator=(const FontWarmup &) = delete;

private:
    std::thread m_thread;
};
