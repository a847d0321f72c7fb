/*
 * Checks how a drag over recognized words becomes a layer that covers whole words. A point is
 * first judged to be on text or not, then the words between both ends of the drag are merged into
 * one rectangle per line and padded. Redaction builds on this: it yields such a region when the
 * drag began on text and words were selected, and otherwise a plain rectangle or nothing.
 */
#include "QuilloryCore/Text/DragSnapping.h"

#include "QuilloryCore/Geometry.h"
#include "Support/NearGeometry.h"

#include <gtest/gtest.h>

namespace {

const QRectF firstLine(0, 0, 200, 20);
const QRectF secondLine(0, 30, 200, 20);
// Each word carries its own box and that of its line. The line boxes reach to x = 200 although the
// words end at 90, which lets the tests tell the two apart.
const std::vector<RecognizedWord> twoLines{
    {QRectF(0, 0, 40, 20), firstLine},
    {QRectF(50, 0, 40, 20), firstLine},
    {QRectF(0, 30, 40, 20), secondLine},
    {QRectF(50, 30, 40, 20), secondLine},
};

// The size check returns before the loop could index past the shorter list.
void expectRects(const std::vector<QRectF>& actual, const std::vector<QRectF>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
        expectNear(actual[i], expected[i], 1e-12);
}

} // namespace

TEST(DragSnapping, OnTextMeansInsideAGrownLineBox)
{
    // Absent words and an empty list both count as no text.
    EXPECT_FALSE(DragSnapping::isOnText(QPointF(10, 10), std::nullopt, 8));
    EXPECT_FALSE(DragSnapping::isOnText(QPointF(10, 10), std::vector<RecognizedWord>{}, 8));
    // Between two words of a line.
    EXPECT_TRUE(DragSnapping::isOnText(QPointF(45, 10), twoLines, 0));
    // A tolerance of 8 moves the right edge from 200 to 208, and the edge itself is outside.
    EXPECT_TRUE(DragSnapping::isOnText(QPointF(207, 10), twoLines, 8));
    EXPECT_FALSE(DragSnapping::isOnText(QPointF(208, 10), twoLines, 8));
    EXPECT_FALSE(DragSnapping::isOnText(QPointF(200, 10), twoLines, 0));
}

TEST(DragSnapping, PaddingGrowsEverySideByAShareOfTheHeight)
{
    // The default share is 0.12 of the height: 20 gives 2.4 on each side, 50 gives 6.
    expectRects(DragSnapping::padded({QRectF(10, 10, 100, 20), QRectF(0, 0, 10, 50)}),
                {QRectF(7.6, 7.6, 104.8, 24.8), QRectF(-6, -6, 22, 62)});
    expectRects(DragSnapping::padded({QRectF(0, 0, 10, 10)}, 0.5), {QRectF(-5, -5, 20, 20)});
}

TEST(DragSnapping, SnappedRegionCoversTheSelectedLinesPadded)
{
    EXPECT_EQ(DragSnapping::snappedRegion(RegionEffect::Blur, QPointF(0, 0), QPointF(10, 10), {}),
              std::nullopt);

    const std::optional<RegionLayer> region =
        DragSnapping::snappedRegion(RegionEffect::Pixelate, QPointF(60, 10), QPointF(10, 40), twoLines);

    ASSERT_TRUE(region);
    EXPECT_EQ(region->effect, RegionEffect::Pixelate);
    // The drag runs from the second word of the first line to the first word of the second, so
    // each line gives one word box, padded by 2.4.
    expectRects(region->rects, {QRectF(47.6, -2.4, 44.8, 24.8), QRectF(-2.4, 27.6, 44.8, 24.8)});
    EXPECT_TRUE(region->points.empty());
    EXPECT_EQ(region->width, 24);
}

TEST(DragSnapping, RedactionSnapsOnlyWhenStartedOnText)
{
    const std::optional<AnyAnnotationLayer> snapped =
        DragSnapping::redaction(QPointF(10, 10), QPointF(60, 10), true, twoLines);
    ASSERT_TRUE(snapped && snapped->region());
    EXPECT_EQ(snapped->region()->effect, RegionEffect::Redact);
    // Both words and the gap between them become one rectangle from 0 to 90 before padding.
    expectRects(snapped->region()->rects, {QRectF(-2.4, -2.4, 94.8, 24.8)});
    EXPECT_EQ(snapped->region()->width, 24);

    struct Case
    {
        const char* name;
        QPointF from;
        QPointF to;
        bool startedOnText;
        std::optional<std::vector<RecognizedWord>> words;
        std::optional<QRectF> box;
    };
    // The first three drags run up and to the left, so the expected box also shows that the
    // corners are put in order.
    const Case cases[] = {
        {"not started on text", QPointF(50, 40), QPointF(10, 20), false, twoLines, QRectF(10, 20, 40, 20)},
        {"started on text without words", QPointF(50, 40), QPointF(10, 20), true, std::nullopt,
         QRectF(10, 20, 40, 20)},
        {"no words to select", QPointF(50, 40), QPointF(10, 20), true, std::vector<RecognizedWord>{},
         QRectF(10, 20, 40, 20)},
        {"no width", QPointF(10, 40), QPointF(10, 20), false, twoLines, std::nullopt},
        {"no height", QPointF(10, 20), QPointF(50, 20), false, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<AnyAnnotationLayer> layer =
            DragSnapping::redaction(c.from, c.to, c.startedOnText, c.words);
        // Stopping on a mismatch here makes it sound to read the expected box below.
        ASSERT_EQ(layer.has_value(), c.box.has_value());
        if (!layer)
            continue;
        ASSERT_TRUE(layer->redact());
        EXPECT_TRUE(Geometry::equal(layer->redact()->rect, *c.box));
        EXPECT_EQ(layer->redact()->rotation, 0);
    }
}
