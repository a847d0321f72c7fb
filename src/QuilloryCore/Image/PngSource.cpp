/*
 * Holds a single PNG with the cache key of its picture, guarded by one mutex. remember() replaces
 * the pair and take() moves it out, so a second take() of the same picture finds nothing.
 */
#include "PngSource.h"

#include <QtEndian>
#include <mutex>

namespace {

struct Remembered
{
    qint64 identity = 0;
    QByteArray png;
};

std::mutex lock;
Remembered remembered;

// The header chunk follows the 8-byte signature: length, "IHDR", width, height, bit depth, colour type.
bool isEightBitRgb(const QByteArray& png, const QSize& size)
{
    constexpr qsizetype depthAt = 24;
    constexpr qsizetype typeAt = 25;
    // A file longer than 25 bytes also covers the width and height read below, at bytes 16 to 23.
    if (png.size() <= typeAt || png.mid(12, 4) != "IHDR")
        return false;
    const QSize stated(qFromBigEndian<qint32>(png.constData() + 16),
                       qFromBigEndian<qint32>(png.constData() + 20));
    const int colourType = quint8(png[typeAt]);
    return stated == size && quint8(png[depthAt]) == 8 && (colourType == 2 || colourType == 6);
}

} // namespace

namespace PngSource {

void remember(const QImage& image, const QByteArray& png)
{
    const bool usable = !image.isNull() && isEightBitRgb(png, image.size());
    const std::lock_guard locked(lock);
    // A file that does not qualify still clears the one kept before.
    remembered = usable ? Remembered{image.cacheKey(), png} : Remembered{};
}

std::optional<QByteArray> take(const QImage& image)
{
    const std::lock_guard locked(lock);
    if (image.isNull() || remembered.png.isEmpty() || image.cacheKey() != remembered.identity)
        return std::nullopt;
    return std::exchange(remembered, {}).png;
}

} // namespace PngSource
