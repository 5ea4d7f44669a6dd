#include "app/font_warmup.h"

#include <QFontDatabase>
#include <QStringList>

// The font database is thread-safe: whoever asks for a font meanwhile waits
// for this fill instead of doing it again.
FontWarmup::FontWarmup() : m_thread([] { QFontDatabase::families(); }) {}

FontWarmup::~FontWarmup()
{
    m_thread.join();
}
