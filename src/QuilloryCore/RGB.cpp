/*
 * Converts a colour to QColor by way of RGBA and hashes the three components that equality
 * compares.
 */
#include "RGB.h"

#include "RGBA.h"

#include <QHashFunctions>

QColor RGB::platformColor() const
{
    return cgColor(1);
}

QColor RGB::cgColor(double alpha) const
{
    return RGBA{r, g, b, alpha}.toColor();
}

size_t qHash(const RGB& color, size_t seed) noexcept
{
    return qHashMulti(seed, color.r, color.g, color.b);
}
