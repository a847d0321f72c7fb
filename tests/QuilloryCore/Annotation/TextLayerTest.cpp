/*
 * Exercises text layers from font choice through measuring and hit testing to the pixels they
 * paint. The expected widths come from Qt's own font metrics, so the checks hold for whatever font
 * the machine supplies. A font and its scale belong together: the advance helper multiplies one by
 * the other, just as drawing has to. The drawing tests render into a small image, scan its alpha
 * for ink and compare that area with the box the layer reports.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include <QFontMetricsF>
#include <gtest/gtest.h>

#include "QuilloryCore/Annotation/TextLayer.h"

#include "Support/PainterProbe.h"

namespace {

const RGBA black{0, 0, 0, 1};

// The advance of the text at that exact size: laid out by the font, scaled as drawn.
double advance(double size, const QString& text)
{
    return QFontMetricsF(TextLayer::font(size)).horizontalAdvance(text) * TextLayer::fontScale(size);
}

} // namespace

TEST(TextLayer, TextHasExactlyTheSizeAlsoWhenFractional)
{
    // On a 96-dpi device a point size of 40 would be 4/3 too big; a pixel size is what counts.
    QFont pixelSized = TextLayer::font(1);
    // Setting the pixel size replaces the point size in this copy, so it gives a reference that
    // does not depend on the screen's resolution.
    pixelSized.setPixelSize(40);
    const QString sample = QStringLiteral("Quillory 123");
    const double expected = QFontMetricsF(pixelSized).horizontalAdvance(sample);
    EXPECT_NEAR(advance(40, sample), expected, 1e-3 * expected);
    EXPECT_EQ(TextLayer::fontScale(40), 1);
    // Twice the width at 12.5 must match the width at 25. A size rounded to 12 or 13 on the way
    // would be about 4 percent off, far beyond the tolerance of a thousandth.
    EXPECT_NEAR(advance(12.5, sample) * 2, advance(25, sample), 1e-3 * expected);
    EXPECT_TRUE(TextLayer::font(40).bold());
}

TEST(TextLayer, FontFallsBackForUnusableSizes)
{
    // Zero, negative, NaN and infinite sizes all end at the default size with a scale of 1. NaN
    // needs its own case because every ordering comparison with it is false.
    for (const double size : {0.0, -4.0, std::nan(""), double(INFINITY)}) {
        EXPECT_EQ(TextLayer::font(size).pointSizeF(), TextLayer::defaultFontSize) << size;
        EXPECT_EQ(TextLayer::fontScale(size), 1) << size;
    }
    // A finite but huge size is capped at the maximum instead of falling back to the default.
    EXPECT_EQ(TextLayer::font(1e9).pointSizeF(), TextLayer::maxFontSize);
}

TEST(TextLayer, SizeMeasuresThePlaceholderWhenEmptyAndEveryLine)
{
    const TextLayer empty(QString(), black, 30, QPointF());
    const TextLayer placeholder(TextLayer::placeholder(), black, 30, QPointF());
    EXPECT_EQ(empty.size(), placeholder.size());
    EXPECT_GT(empty.size().width(), 0);

    const TextLayer oneLine(QStringLiteral("wide line"), black, 30, QPointF());
    const TextLayer twoLines(QStringLiteral("wide line\nx"), black, 30, QPointF());
    const QFontMetricsF metrics(TextLayer::font(30));
    EXPECT_DOUBLE_EQ(twoLines.size().width(), oneLine.size().width());
    // A second line adds one full line spacing to the height, while the width stays that of the
    // widest line. The spacing is taken without fontScale, so this sum needs a size with scale 1.
    EXPECT_DOUBLE_EQ(twoLines.size().height(), oneLine.size().height() + metrics.lineSpacing());
    EXPECT_DOUBLE_EQ(oneLine.size().width(), advance(30, oneLine.text));
}

TEST(TextLayer, BoxTurnsWithRotation)
{
    TextLayer text(QStringLiteral("Turned"), black, 20, QPointF(100, 100));
    const QSizeF size = text.size();
    // Half the text width plus the margin of 5 that is passed to handles and contains below, so
    // the handles lie on the widened box's edge.
    const double e = size.width() / 2 + 5;
    EXPECT_TRUE(text.contains(QPointF(100 + size.width() / 2 + 4, 100), 5));
    EXPECT_FALSE(text.contains(QPointF(100, 100 + size.height() / 2 + 6), 5));
    EXPECT_NEAR(text.handles(5).left.x(), 100 - e, 1e-9);

    // With y pointing down, a positive quarter turn is clockwise: the left handle, at offset (-e,
    // 0), moves to (0, -e), above the centre.
    text.rotation = std::numbers::pi / 2;
    const TextLayer::Handles handles = text.handles(5);
    EXPECT_NEAR(handles.left.x(), 100, 1e-9);
    EXPECT_NEAR(handles.left.y(), 100 - e, 1e-9);
    EXPECT_NEAR(handles.right.y(), 100 + e, 1e-9);
    // Width and height swap roles in image space.
    EXPECT_TRUE(text.contains(QPointF(100, 100 + size.width() / 2 + 4), 5));
    // This point was on the box's edge before the turn. Now the box reaches only half the text
    // height sideways, which is less for a word wider than tall.
    EXPECT_FALSE(text.contains(QPointF(100 + size.width() / 2, 100), 0));
    // The rotation is undone around the centre: the image offset (0, 10) turns back to (10, 0).
    EXPECT_NEAR(text.localPoint(QPointF(100, 110)).x(), 10, 1e-9);
    EXPECT_FALSE(text.contains(QPointF(std::nan(""), 100), 5));
}

TEST(TextLayer, AttributesReplaceTheAlpha)
{
    const TextLayer text(QStringLiteral("a"), RGBA{0, 0, 1, 0.5}, 12, QPointF());
    const TextLayer::Attributes attributes = text.attributes(0.25);
    // QColor keeps 16 bits per channel, so 0.25 is stored as 16384 / 65535, about 0.250004, and
    // needs a tolerance.
    EXPECT_NEAR(attributes.color.alphaF(), 0.25, 1e-4);
    EXPECT_FLOAT_EQ(attributes.color.blueF(), 1);
    // Without an argument the text is opaque; the layer's own alpha of 0.5 is not used.
    EXPECT_EQ(text.attributes().color.alphaF(), 1);
    EXPECT_EQ(attributes.font.pointSizeF(), 12);
    EXPECT_EQ(attributes.fontScale, 1);
}

namespace {

// The pixels with any ink on them.
QRect inkedArea(const QImage& image)
{
    // A null rectangle united with another gives the other, so the first inked pixel starts the
    // area. An image without ink returns it unchanged, which isEmpty reports.
    QRect area;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (alphaAt(image, x, y) > 0)
                area |= QRect(x, y, 1, 1);
        }
    }
    return area;
}

int maximumAlpha(const QImage& image)
{
    int maximum = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            maximum = std::max(maximum, alphaAt(image, x, y));
    }
    return maximum;
}

} // namespace

TEST(TextLayer, DrawsOpaqueTextInsideItsMeasuredBox)
{
    struct Case
    {
        QString text;
        double fontSize;
        double rotation;
    };
    // Besides a plain word, the cases cover a fractional size, two lines, a quarter turn and
    // right-to-left letters mixed with Latin.
    const Case cases[] = {
        {QStringLiteral("Hgjy"), 20, 0},
        {QStringLiteral("Hgjy"), 12.5, 0},
        {QStringLiteral("Top\nbottom"), 16, 0},
        {QStringLiteral("Hgjy"), 20, std::numbers::pi / 2},
        {QStringLiteral("\u05e9\u05dc\u05d5\u05dd abc"), 20, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " at " + std::to_string(c.fontSize));
        const TextLayer text(c.text, RGBA{0, 0, 1, 0.5}, c.fontSize, QPointF(60, 60), c.rotation);
        const QImage image = drawn([&](QPainter& painter) { TextLayer::draw(text, painter); }, 120, 120);

        const QRectF box = text.box().bounds();
        const QRect inked = inkedArea(image);
        ASSERT_FALSE(inked.isEmpty());
        // Glyphs keep inside their advance and the line's ascent and descent: one pixel of
        // antialiasing aside, all ink lies in the box, and it reaches into every quarter of it.
        EXPECT_GE(inked.left(), std::floor(box.left()) - 1);
        // QRect::right() is the last column inside the rectangle, so 1 is added to get the edge
        // that compares with the box.
        EXPECT_LE(inked.right() + 1, std::ceil(box.right()) + 1);
        EXPECT_GE(inked.top(), std::floor(box.top()) - 1);
        EXPECT_LE(inked.bottom() + 1, std::ceil(box.bottom()) + 1);
        EXPECT_LT(inked.left(), box.center().x() - box.width() / 4);
        EXPECT_GT(inked.right(), box.center().x() + box.width() / 4);
        EXPECT_LT(inked.top(), box.center().y() - box.height() / 4);
        EXPECT_GT(inked.bottom(), box.center().y() + box.height() / 4);
        // The layer's colour has alpha 0.5, yet fully covered pixels must reach 255.
        EXPECT_EQ(maximumAlpha(image), 255);
    }
}

TEST(TextLayer, EmptyTextDrawsNothingAndDrawingKeepsThePainterState)
{
    const TextLayer empty(QString(), black, 20, QPointF(50, 50));
    // The placeholder counts for measuring an empty layer but must not be painted.
    EXPECT_FALSE(touchesPainter([&](QPainter& painter) { TextLayer::draw(empty, painter); }));

    const TextLayer text(QStringLiteral("Kept"), black, 20, QPointF(50, 50), 0.3);
    EXPECT_TRUE(keepsPainterState([&](QPainter& painter) { TextLayer::draw(text, painter); }));
}
