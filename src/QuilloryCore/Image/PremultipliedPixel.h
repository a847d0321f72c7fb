#pragma once

// Premultiplied RGBA pixels of Format_RGBA8888_Premultiplied as 32-bit words, blended exactly as
// QPainter blends them, for code that lays many pixels on an image directly.

#include <QtGlobal>
#include <cstring>

namespace PremultipliedPixel {

// The alpha byte's place in memory.
constexpr int alphaByte = 3;

inline quint32 fromBytes(uchar red, uchar green, uchar blue, uchar alpha)
{
    const uchar bytes[4] = {red, green, blue, alpha};
    quint32 pixel;
    std::memcpy(&pixel, bytes, sizeof pixel);
    return pixel;
}

inline uchar alpha(quint32 pixel)
{
    uchar bytes[4];
    std::memcpy(bytes, &pixel, sizeof bytes);
    return bytes[alphaByte];
}

// Each byte times a / 255, rounded as QPainter scales them; two bytes at a time, whatever the
// byte order.
inline quint32 scaled(quint32 pixel, quint32 a)
{
    quint32 even = (pixel & 0xff00ff) * a;
    even = ((even + ((even >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
    quint32 odd = ((pixel >> 8) & 0xff00ff) * a;
    odd = (odd + ((odd >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
    return even | odd;
}

// Source over destination.
inline quint32 over(quint32 source, quint32 destination)
{
    return source + scaled(destination, 255 - alpha(source));
}

} // namespace PremultipliedPixel
