/*
 * Converts between exact RGBA components and QColor, which holds them less precisely.
 */
#include "RGBA.h"

RGBA RGBA::fromColor(const QColor& color)
{
    // Colours in other models, such as HSV, become RGB before their components are read.
    const QColor rgb = color.toRgb();
    if (!rgb.isValid())
        return fallbackRed();
    return {rgb.redF(), rgb.greenF(), rgb.blueF(), rgb.alphaF()};
}

QColor RGBA::toColor() const
{
    return QColor::fromRgbF(float(r), float(g), float(b), float(a));
}
