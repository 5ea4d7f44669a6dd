#include "features/common/display_text.h"

QString shownText(const QString &text, int maxChars)
{
    if (text.size() <= maxChars)
        return text;
    // Never split a surrogate pair: half a character would show as garbage.
    qsizetype keep = maxChars - 1;
    if (keep > 0 && text.at(keep - 1).isHighSurrogate())
        --keep;
    return text.left(keep) + QChar(0x2026);
}
