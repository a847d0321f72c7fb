#pragma once

// A single-channel image of floats, the form a shadow is computed in before it becomes pixels:
// coverage values, normally 0 to 1, row after row without padding. Copies are deep.

#include "QuilloryCore/Image/LargeBuffer.h"

class FloatMask
{
public:
    FloatMask() = default;
    // Every value 0; a null mask when the size is empty, too large or cannot be allocated.
    FloatMask(int width, int height);
    // Same, with values left unset for a caller that writes every one of them.
    static FloatMask uninitialized(int width, int height);

    FloatMask(const FloatMask& other);
    FloatMask& operator=(const FloatMask& other);
    FloatMask(FloatMask&&) noexcept = default;
    FloatMask& operator=(FloatMask&&) noexcept = default;

    bool isNull() const { return !m_values; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    float* row(int y) { return m_values.get() + qsizetype(y) * m_width; }
    const float* row(int y) const { return m_values.get() + qsizetype(y) * m_width; }
    float at(int x, int y) const { return row(y)[x]; }

private:
    std::size_t count() const { return std::size_t(m_width) * std::size_t(m_height); }

    int m_width = 0;
    int m_height = 0;
    LargeBuffer::Array<float> m_values;
};
