#pragma once

#include <QString>

// Longest outside text (server, LAN) a screen shows before cutting it.
inline constexpr int kMaxShownChars = 200;

// Outside text as a screen shows it: cut to `maxChars` characters, the last
// of them an ellipsis, so a hostile or broken peer cannot flood the page.
QString shownText(const QString &text, int maxChars = kMaxShownChars);
