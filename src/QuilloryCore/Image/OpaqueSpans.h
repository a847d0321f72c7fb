#pragma once

// Where a bitmap hides what lies under it: in each row, the longest run of fully opaque pixels.
// Laid over a canvas, the bitmap replaces the canvas's pixels under those runs, so whatever would
// be painted there first (a background, a shadow) need not be painted at all. One run per row keeps
// it cheap to find and to use, and covers the whole screen of any device frame; opaque pixels
// outside the run are merely treated as if they were not.

#include <QImage>
#include <QPoint>
#include <QRegion>
#include <vector>

class OpaqueSpans
{
public:
    // Columns [begin, end) of one row; empty when begin == end.
    struct Span
    {
        int begin = 0;
        int end = 0;

        bool isEmpty() const { return end <= begin; }
    };

    OpaqueSpans() = default;
    // Of a Format_RGBA8888_Premultiplied image; no spans for any other format.
    explicit OpaqueSpans(const QImage& image);

    // Empty for a row outside the image.
    Span row(int y) const;

    // The spans as whole pixels, moved by offset: runs of rows with the same span become one
    // rectangle.
    QRegion region(QPoint offset) const;

private:
    std::vector<Span> m_rows;
};
