/*
 * Checks the record of which pixels in each row of a bitmap are fully opaque. OpaqueSpans is built
 * from an image and keeps one span per row, which row returns and region turns into a QRegion at a
 * given offset. Small pictures written as strings make the expected spans countable by eye.
 */
#include "QuilloryCore/Image/OpaqueSpans.h"

#include <QRect>
#include <gtest/gtest.h>
#include <vector>

namespace {

// One row per string: '#' opaque, '.' transparent, '+' alpha 254.
QImage rows(const std::vector<std::string>& lines)
{
    // The first string sets the width, so the list must not be empty and the strings must be
    // equally long.
    QImage image(int(lines.front().size()), int(lines.size()), QImage::Format_RGBA8888_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const char c = lines[y][x];
            image.setPixelColor(x, y,
                                c == '#' ? QColor(10, 20, 30, 255) : QColor(0, 0, 0, c == '+' ? 254 : 0));
        }
    }
    return image;
}

} // namespace

TEST(OpaqueSpans, EachRowKeepsItsLongestRunOfOpaquePixels)
{
    struct Case
    {
        std::string row;
        OpaqueSpans::Span span;
    };
    // Runs longer and shorter than the eight pixels looked at together, at both ends and inside.
    const Case cases[] = {
        {"####################", {0, 20}},  {"....................", {0, 0}},
        {"##.##########.######", {3, 13}},  {"..###.##########+###", {6, 16}},
        {"#.#.#.#.#.#.#.#.####", {16, 20}}, {"+++++++++++++++++++#", {19, 20}},
    };
    for (const Case& c : cases) {
        const OpaqueSpans spans(rows({c.row}));
        // Spans are half-open: in "##.##########.######" the longest run covers columns 3 to 12,
        // giving begin 3 and end 13.
        EXPECT_EQ(spans.row(0).begin, c.span.begin) << c.row;
        EXPECT_EQ(spans.row(0).end, c.span.end) << c.row;
    }
}

TEST(OpaqueSpans, RegionJoinsRowsWithTheSameSpanAndIsMoved)
{
    const OpaqueSpans spans(rows({".......", "..###..", "..###..", ".#####.", ".......", "..###.."}));

    const QRegion region = spans.region({10, 100});

    // Rows 1 and 2 share the span 2 to 5, which moved by (10, 100) becomes one rectangle at (12,
    // 101), 3 wide and 2 high. Row 5 has the same span but does not touch them, so it stays
    // separate.
    const std::vector<QRect> expected = {QRect(12, 101, 3, 2), QRect(11, 103, 5, 1), QRect(12, 105, 3, 1)};
    EXPECT_EQ(std::vector<QRect>(region.begin(), region.end()), expected);
    EXPECT_TRUE(spans.row(-1).isEmpty());
    EXPECT_TRUE(spans.row(6).isEmpty());
}

TEST(OpaqueSpans, OtherFormatsHaveNoSpans)
{
    // White is opaque in every pixel, so the empty spans below come from the format and not from
    // the alpha values.
    QImage image(8, 2, QImage::Format_ARGB32);
    image.fill(Qt::white);

    EXPECT_TRUE(OpaqueSpans(image).row(0).isEmpty());
    EXPECT_TRUE(OpaqueSpans(image).region({}).isEmpty());
}
