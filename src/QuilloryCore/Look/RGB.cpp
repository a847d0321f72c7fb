/*
 * Converts a look's colour to its packed hexadecimal form and, by way of RGBA, to QColor, and
 * hashes it.
 */
#include "RGB.h"

#include "QuilloryCore/RGBA.h"

#include <QHashFunctions>
#include <algorithm>
#include <cmath>

namespace {

quint32 componentByte(double component)
{
    // Written as a negated test so that NaN, which fails every comparison, also gives 0.
    if (!(component > 0))
        return 0;
    // For example, 0.5 scales to 127.5 and rounds to 128 (0x80).
    return quint32(std::round(std::min(component, 1.0) * 255));
}

} // namespace

quint32 RGB::hex() const
{
    return componentByte(r) << 16 | componentByte(g) << 8 | componentByte(b);
}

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
