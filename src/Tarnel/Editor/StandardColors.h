#pragma once

// The named colours the markup toolbar offers for new marks, as exact sRGB values, so that a
// colour chosen from them reaches a layer and its document unchanged. New marks start in red.

#include "QuilloryCore/Look/RGB.h"
#include "QuilloryCore/RGBA.h"

#include <array>

namespace StandardColors {

constexpr RGBA opaque(quint32 hex)
{
    const RGB rgb(hex);
    return {rgb.r, rgb.g, rgb.b, 1};
}

inline constexpr RGBA red = opaque(0xFF3B30);
inline constexpr RGBA orange = opaque(0xFF9500);
inline constexpr RGBA yellow = opaque(0xFFCC00);
inline constexpr RGBA green = opaque(0x34C759);
inline constexpr RGBA blue = opaque(0x007AFF);
inline constexpr RGBA purple = opaque(0xAF52DE);
inline constexpr RGBA pink = opaque(0xFF2D55);
inline constexpr RGBA white = opaque(0xFFFFFF);
inline constexpr RGBA black = opaque(0x000000);

// In the toolbar's order.
inline constexpr std::array all{red, orange, yellow, green, blue, purple, pink, white, black};

} // namespace StandardColors
