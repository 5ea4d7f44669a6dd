/*
 * Derives a bounded scale factor from a window width, and translucent or lightened colours from
 * the fixed palette, using nothing but arguments and constants.
 */
#include "app/look.h"

#include <algorithm>

// With base 390 and limits 0.85 to 1.2, a width of 780 gives 2.0 and returns 1.2. `base` must not
// be zero, and `lo` must not exceed `hi`, as std::clamp requires.
qreal Look::clampedScale(qreal width, qreal base, qreal lo, qreal hi)
{
    return std::clamp(width / base, lo, hi);
}

namespace {
QColor withOpacity(QRgb rgb, qreal opacity)
{
    // This constructor ignores the alpha byte of `rgb`, so the opacity argument alone decides the
    // result's alpha.
    QColor c(rgb);
    c.setAlphaF(std::clamp(opacity, 0.0, 1.0));
    return c;
}
} // namespace

QColor AppColors::seriesTone(const QString &key)
{
    if (key == QLatin1String("export_w"))
        return QColor(kCyan);
    if (key == QLatin1String("pv_w"))
        return QColor(kSuccess);
    if (key == QLatin1String("power_w"))
        return QColor(kCyan2);
    if (key == QLatin1String("import_w"))
        return QColor(kWarning);
    // An unlisted or empty key gets the seed colour.
    return QColor(kSeed);
}

QColor AppColors::alpha(const QColor &color, qreal opacity)
{
    QColor out = color;
    out.setAlphaF(float(qBound(0.0, opacity, 1.0)));
    return out;
}

QColor AppColors::cyanOpacity(qreal opacity)
{
    return withOpacity(kCyan, opacity);
}

QColor AppColors::cyan2Opacity(qreal opacity)
{
    return withOpacity(kCyan2, opacity);
}

// kSeed (0xFF7C4DFF) has an HSL saturation of 1.0, so it is cut to 0.9 here.
QColor AppColors::darkPrimaryFromSeed(QColor seed)
{
    // Tone 80 of the seed's hue with softened chroma.
    return QColor::fromHslF(seed.hslHueF(), std::min<float>(seed.hslSaturationF(), 0.9f), 0.84);
}
