#pragma once

// The exact colour a layer holds: four sRGB components as doubles. QColor keeps 16 bits behind a
// float API, so a colour stored in one would not survive a document round trip; convert only
// when drawing.

#include <QColor>

struct RGBA
{
    double r = 0;
    double g = 0;
    double b = 0;
    double a = 1;

    // What a colour that cannot be read as sRGB becomes.
    static constexpr RGBA fallbackRed() { return {1, 0, 0, 1}; }

    // Components of the colour in sRGB; an invalid colour gives the red fallback.
    static RGBA fromColor(const QColor& color);
    QColor toColor() const;
    // The same colour with its alpha replaced, not multiplied.
    constexpr RGBA withAlpha(double alpha) const { return {r, g, b, alpha}; }

    friend bool operator==(const RGBA&, const RGBA&) = default;
};
