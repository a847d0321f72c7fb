/*
 * Finds the longest opaque run of each row once, in the constructor, with the rows split into
 * ranges that run in parallel. Afterwards row() and region() answer from the stored spans alone;
 * the image is not kept, so pixels changed later are not noticed.
 */
#include "OpaqueSpans.h"

#include "QuilloryCore/Parallel.h"

#include <QRect>
#include <cstdint>
#include <cstring>

namespace {

constexpr int rowGrain = 16;

// Eight pixels at a time: the bytes of their words ANDed together, so that the alpha byte of the
// result is 255 only when all eight are opaque.
constexpr int block = 8;

bool blockOpaque(const uchar* pixels)
{
    std::uint32_t words[block];
    std::memcpy(words, pixels, sizeof words);
    std::uint32_t all = words[0];
    for (int i = 1; i < block; ++i)
        all &= words[i];
    // ANDing works bit by bit, so each byte stays in its own place and byte 3 in memory is alpha
    // on either byte order.
    return reinterpret_cast<const uchar*>(&all)[3] == 255;
}

OpaqueSpans::Span longestOpaqueRun(const uchar* pixels, int width)
{
    OpaqueSpans::Span longest;
    int x = 0;
    while (x < width) {
        if (pixels[4 * x + 3] != 255) {
            ++x;
            continue;
        }
        const int begin = x;
        // Whole blocks first, then single pixels: a run of 21 takes two jumps of eight and five
        // steps.
        while (x + block <= width && blockOpaque(pixels + 4 * x))
            x += block;
        while (x < width && pixels[4 * x + 3] == 255)
            ++x;
        // Strictly longer, so the leftmost of equal runs wins.
        if (x - begin > longest.end - longest.begin)
            longest = {begin, x};
    }
    return longest;
}

} // namespace

OpaqueSpans::OpaqueSpans(const QImage& image)
{
    if (image.format() != QImage::Format_RGBA8888_Premultiplied)
        return;
    // Sized before the parallel pass, so the threads fill existing elements and nothing
    // reallocates under them.
    m_rows.resize(std::size_t(image.height()));
    const uchar* const bits = image.constBits();
    const qsizetype bytesPerLine = image.bytesPerLine();
    Parallel::forRanges(image.height(), Parallel::grainFor(rowGrain, image.width()), [&](int begin, int end) {
        for (int y = begin; y < end; ++y)
            m_rows[y] = longestOpaqueRun(bits + y * bytesPerLine, image.width());
    });
}

OpaqueSpans::Span OpaqueSpans::row(int y) const
{
    return y >= 0 && y < int(m_rows.size()) ? m_rows[y] : Span();
}

QRegion OpaqueSpans::region(QPoint offset) const
{
    std::vector<QRect> rects;
    for (int y = 0; y < int(m_rows.size());) {
        const Span span = m_rows[y];
        int end = y + 1;
        while (end < int(m_rows.size()) && m_rows[end].begin == span.begin && m_rows[end].end == span.end)
            ++end;
        if (!span.isEmpty())
            rects.emplace_back(offset.x() + span.begin, offset.y() + y, span.end - span.begin, end - y);
        y = end;
    }
    // setRects needs disjoint rectangles sorted from top to bottom, which the walk down the rows
    // yields.
    QRegion region;
    region.setRects(rects.data(), int(rects.size()));
    return region;
}
