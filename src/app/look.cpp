/*
 * Turns widths into bounded scale factors, lays items out on whole pixels and derives colours from
 * the header's palette, all without stored state, so calls may come in any order.
 */
#include "app/look.h"

#include <algorithm>
#include <cmath>

qreal Look::clampedScale(qreal width, qreal base, qreal lo, qreal hi)
{
    // `base` must not be 0, and std::clamp requires that `lo` does not exceed `hi`.
    return std::clamp(width / base, lo, hi);
}

QVariantList Look::wholePixelCells(const QList<qreal> &lengths, qreal spacing, qreal line)
{
    const auto snap = [](qreal v) { return std::floor(v + 0.5); };
    qreal fixed = spacing * std::max<qsizetype>(0, lengths.size() - 1);
    qsizetype shares = 0;
    for (const qreal length : lengths) {
        if (length < 0)
            ++shares;
        else
            fixed += length;
    }
    // When fixed lengths and gaps overrun the line, it grows to hold them, so shares become 0
    // rather than negative.
    line = std::max(line, fixed);
    const qreal share = shares ? (line - fixed) / qreal(shares) : 0;

    QList<qreal> starts;
    qreal at = 0;
    for (const qreal length : lengths) {
        starts.append(snap(at));
        // The position stays unrounded, so rounding errors do not add up: three shares of a 100
        // line without spacing start at 0, 33 and 67, with lengths 33, 34 and 33.
        at += (length < 0 ? share : length) + spacing;
    }
    QVariantList cells;
    for (qsizetype i = 0; i < lengths.size(); ++i) {
        const qreal end = i + 1 < lengths.size() ? starts.at(i + 1) - spacing : line;
        const qreal least = std::max<qreal>(0, lengths.at(i));
        cells.append(QVariantMap{{QStringLiteral("start"), starts.at(i)},
                                 {QStringLiteral("length"), std::max(least, snap(end - starts.at(i)))}});
    }
    return cells;
}

namespace {
QColor withOpacity(QRgb rgb, qreal opacity)
{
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

// Only the hue is kept as it is: saturation is capped at 0.9, lightness is fixed and the seed's
// alpha is dropped.
QColor AppColors::darkPrimaryFromSeed(QColor seed)
{
    // Tone 80 of the seed's hue with softened chroma.
    return QColor::fromHslF(seed.hslHueF(), std::min<float>(seed.hslSaturationF(), 0.9f), 0.84);
}
