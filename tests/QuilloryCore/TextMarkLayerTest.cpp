/*
 * Checks where the rectangle of each text mark style falls on a word's box, and the thickness of
 * its lines.
 */
#include <gtest/gtest.h>

#include "QuilloryCore/Geometry.h"
#include "QuilloryCore/TextMarkLayer.h"

TEST(TextMarkLayer, LineRectsSitUnderAndThroughTheWord)
{
    struct Case
    {
        QRectF word;
        TextMarkStyle style;
        QRectF expected;
    };
    // Underlines start a tenth of the height above the bottom edge: 10 − 1 = 9, 200 − 10 = 190.
    // Strikes are centred on the word: 4.25 + 0.75 = 5, 146.5 + 3.5 = 150.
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
