#pragma once

// The colour of a look: sRGB without alpha, components nominally 0…1 and never clamped. Unlike a
// layer's RGBA it has a hexadecimal form (0xRRGGBB), which is how presets and documents spell
// solid backgrounds.

#include <QColor>
#include <QtGlobal>

struct RGB
{
    double r = 0;
    double g = 0;
    double b = 0;

    constexpr RGB() = default;
    constexpr RGB(double red, double green, double blue) : r(red), g(green), b(blue) {}
    // 0xRRGGBB; the top byte is ignored.
    explicit constexpr RGB(quint32 hex)
        : r(((hex >> 16) & 0xFF) / 255.0), g(((hex >> 8) & 0xFF) / 255.0), b((hex & 0xFF) / 255.0)
    {}

    // 0xRRGGBB: each component clamped to 0…1, scaled to 255 and rounded half away from zero. A
    // component that is not a number counts as 0.
    quint32 hex() const;

    // Opaque, for swatches.
    QColor platformColor() const;
    QColor cgColor(double alpha = 1) const;

    friend bool operator==(const RGB&, const RGB&) = default;
};

size_t qHash(const RGB& color, size_t seed = 0) noexcept;
