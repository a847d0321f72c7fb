/*
 * Checks the marks laid over words: first the rectangle computed for each style, then the pixels
 * painted from it. Highlights are translucent and merge where words overlap, while underlines and
 * strikes are opaque bars. The marked helper builds a layer in one fixed colour and renders it, so
 * the pixel tests differ just in style and words.
 */
#include <gtest/gtest.h>

#include "QuilloryCore/Annotation/TextMarkLayer.h"
#include "QuilloryCore/Geometry.h"

#include "Support/PainterProbe.h"

namespace {

// The alpha of 0.5 would show as about 128 in the image; the tests expect 102 or 255, which proves
// that the style sets the opacity.
const RGBA halfTransparentBlue{0, 0, 1, 0.5};

QImage marked(TextMarkStyle style, const std::vector<QRectF>& rects)
{
    const TextMarkLayer layer(style, halfTransparentBlue, rects);
    return drawn([&](QPainter& painter) { TextMarkLayer::draw(layer, painter); });
}

} // namespace

TEST(TextMarkLayer, LineRectsSitUnderAndThroughTheWord)
{
    struct Case
    {
        QRectF word;
        TextMarkStyle style;
        QRectF expected;
    };
    // Underlines start a tenth of the word's height above its bottom: 200 - 10 = 190 for the tall
    // word. Strikes are centred: 150 - 7 / 2 = 146.5. At height 10 the thicknesses are 2 and 1.5,
    // more than a proportional 0.9 and 0.7.
    const Case cases[] = {
        {QRectF(0, 0, 50, 10), TextMarkStyle::Highlight, QRectF(0, 0, 50, 10)},
        {QRectF(0, 0, 50, 10), TextMarkStyle::Underline, QRectF(0, 9, 50, 2)},
        {QRectF(0, 0, 50, 10), TextMarkStyle::Strike, QRectF(0, 4.25, 50, 1.5)},
        // Tall words get proportionally thicker lines.
        {QRectF(10, 100, 80, 100), TextMarkStyle::Underline, QRectF(10, 190, 80, 9)},
        {QRectF(10, 100, 80, 100), TextMarkStyle::Strike, QRectF(10, 146.5, 80, 7.000000000000001)},
    };
    for (const Case& c : cases) {
        const QRectF line = TextMarkLayer::lineRect(c.word, c.style);
        EXPECT_TRUE(Geometry::equal(line, c.expected))
            << rawValue(c.style).toStdString() << ": " << line.x() << ", " << line.y() << ", " << line.width()
            << ", " << line.height();
    }
    EXPECT_EQ(TextMarkLayer::lineThickness(QRectF(0, 0, 5, 10)), 2);
    EXPECT_EQ(TextMarkLayer::strikeThickness(QRectF(0, 0, 5, 10)), 1.5);
    EXPECT_EQ(TextMarkLayer::highlightOpacity, 0.4);
}

TEST(TextMarkLayer, HighlightCoversOverlappingWordsOnce)
{
    // The second word is given right to left: it still counts once where the two overlap.
    const QImage image = marked(TextMarkStyle::Highlight, {QRectF(10, 10, 40, 20), QRectF(70, 20, -40, 20)});

    // An opacity of 0.4 gives 0.4 * 255 = 102. Painting the shared area twice would raise the
    // pixel at (40, 25) to about 163.
    EXPECT_EQ(alphaAt(image, 20, 15), 102);
    EXPECT_EQ(alphaAt(image, 40, 25), 102);
    EXPECT_EQ(alphaAt(image, 60, 35), 102);
    EXPECT_EQ(image.pixelColor(40, 25).blue(), 255);
    // This point lies inside the bounds of both words together but in neither word, so it must
    // stay clear.
    EXPECT_EQ(alphaAt(image, 60, 15), 0);
}

TEST(TextMarkLayer, LinesAreFilledOpaqueUnderAndThroughTheWords)
{
    const std::vector<QRectF> words{QRectF(10, 10, 50, 20), QRectF(10, 50, 50, 20)};
    const QImage underlined = marked(TextMarkStyle::Underline, words);
    const QImage struck = marked(TextMarkStyle::Strike, words);

    // Underlines from 28 to 30, strikes from 19.3 to 20.7 (and the same 40 lower).
    for (const int top : {10, 50}) {
        // Rows 18 and 19 below the top are fully covered by the underline. The strike covers row 9
        // only in part, so its alpha is just required to be above zero.
        EXPECT_EQ(alphaAt(underlined, 30, top + 18), 255);
        EXPECT_EQ(alphaAt(underlined, 30, top + 19), 255);
        EXPECT_EQ(alphaAt(underlined, 30, top + 15), 0);
        EXPECT_GT(alphaAt(struck, 30, top + 9), 0);
        EXPECT_EQ(alphaAt(struck, 30, top + 12), 0);
        EXPECT_EQ(alphaAt(struck, 30, top + 18), 0);
    }
}

TEST(TextMarkLayer, NoRectanglesDrawNothingAndDrawingKeepsThePainterState)
{
    const TextMarkLayer empty(TextMarkStyle::Highlight, halfTransparentBlue, {});
    EXPECT_FALSE(touchesPainter([&](QPainter& painter) { TextMarkLayer::draw(empty, painter); }));
    for (const TextMarkStyle style : {TextMarkStyle::Highlight, TextMarkStyle::Strike}) {
        const TextMarkLayer layer(style, halfTransparentBlue, {QRectF(5, 5, 30, 10)});
        EXPECT_TRUE(keepsPainterState([&](QPainter& painter) { TextMarkLayer::draw(layer, painter); }));
    }
}
