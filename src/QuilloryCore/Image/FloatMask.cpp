/*
 * Allocates and deep-copies masks, with uninitialized() as the one place that checks sizes and
 * takes memory.
 */
#include "FloatMask.h"

#include "QuilloryCore/Image/Platform.h"

#include <algorithm>

FloatMask::FloatMask(int width, int height) : FloatMask(uninitialized(width, height))
{
    std::fill_n(m_values.get(), count(), 0.0f);
}

FloatMask FloatMask::uninitialized(int width, int height)
{
    FloatMask mask;
    // Widened before multiplying: 65536 x 65536 would overflow int.
    if (width <= 0 || height <= 0 || qint64(width) * height > Platform::maxBitmapPixels)
        return mask;
    mask.m_values = LargeBuffer::array<float>(std::size_t(width) * std::size_t(height));
    // The size stays 0 x 0 without a buffer, so the constructor's fill_n writes nothing.
    if (mask.m_values) {
        mask.m_width = width;
        mask.m_height = height;
    }
    return mask;
}

FloatMask::FloatMask(const FloatMask& other) : FloatMask(uninitialized(other.m_width, other.m_height))
{
    if (m_values)
        std::copy_n(other.m_values.get(), count(), m_values.get());
}

FloatMask& FloatMask::operator=(const FloatMask& other)
{
    // Copies, then move-assigns; a failed allocation leaves this mask null, not unchanged.
    if (this != &other)
        *this = FloatMask(other);
    return *this;
}
