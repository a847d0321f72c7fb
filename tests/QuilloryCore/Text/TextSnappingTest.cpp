/*
 * Tests how recognised words are sorted into lines and how a selection turns into rectangles.
 * TextSnapping::lines() groups words by the height of their line boxes, rects() covers the words
 * between two points with one rectangle per line, and wordRects() gives the separate words that an
 * area meets. Inputs are built by word() or by hand, often out of order, so the expected results
 * also fix the reading order.
 */
#include "QuilloryCore/Text/TextSnapping.h"

#include "QuilloryCore/Geometry.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

// A word of a line: its box at x with the given width, as high as the line.
RecognizedWord word(double x, double width, const QRectF& line)
{
    // The word takes its height from the line, so tests vary the horizontal place and the line box
    // alone.
    return {QRectF(x, line.y(), width, line.height()), line};
}

// Reduces a line to its words' left edges, which are enough to tell the words apart and show their
// order.
std::vector<double> lefts(const TextSnapping::Line& line)
{
    std::vector<double> result;
    for (const RecognizedWord& w : line)
        result.push_back(w.rect.x());
    return result;
}

void expectRects(const std::vector<QRectF>& actual, const std::vector<QRectF>& expected)
{
    // Leaves before the loop on a length mismatch, since the loop indexes both lists by the actual
    // size.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_TRUE(Geometry::equal(actual[i], expected[i]))
            << i << ": " << actual[i].x() << ", " << actual[i].y() << ", " << actual[i].width() << ", "
            << actual[i].height();
}

// Two lines of three words each, 20 high, 30 apart.
const QRectF firstLine(0, 0, 200, 20);
const QRectF secondLine(0, 30, 200, 20);
// The words end at 140 although the line boxes run to 200, so a rectangle built from line boxes
// instead of words would show. Defined after both lines because it copies them during
// initialisation.
const std::vector<RecognizedWord> twoLines{
    word(0, 40, firstLine),  word(50, 40, firstLine),  word(100, 40, firstLine),
    word(0, 40, secondLine), word(50, 40, secondLine), word(100, 40, secondLine),
};

} // namespace

TEST(TextSnapping, LinesOfNoneOrOneWord)
{
    EXPECT_TRUE(TextSnapping::lines({}).empty());
    const RecognizedWord only = word(10, 20, firstLine);
    const std::vector<TextSnapping::Line> lines = TextSnapping::lines({only});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], TextSnapping::Line{only});
}

TEST(TextSnapping, WordsOfOneLineAreOrderedLeftToRight)
{
    const std::vector<TextSnapping::Line> lines =
        TextSnapping::lines({word(100, 40, firstLine), word(0, 40, firstLine), word(50, 40, firstLine)});

    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lefts(lines[0]), (std::vector<double>{0, 50, 100}));
}

TEST(TextSnapping, NearbyLinesMergeWithinHalfTheSmallerHeight)
{
    // Centres 110 and 116: 6 apart, under half of 20. At 123 they are 13 apart.
    const QRectF left(0, 100, 200, 20);
    // The right-hand word comes first in the input, so the result also shows that a merged line is
    // sorted by x.
    const std::vector<TextSnapping::Line> merged =
        TextSnapping::lines({word(300, 50, QRectF(300, 104, 200, 24)), word(0, 50, left)});
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_EQ(lefts(merged[0]), (std::vector<double>{0, 300}));

    const std::vector<TextSnapping::Line> apart =
        TextSnapping::lines({word(300, 50, QRectF(300, 111, 200, 24)), word(0, 50, left)});
    ASSERT_EQ(apart.size(), 2u);
    // The word at 0 belongs to the upper line, centre 110, and comes first although it was given
    // second.
    EXPECT_EQ(lefts(apart[0]), std::vector<double>{0});
}

TEST(TextSnapping, EachWordIsComparedOnlyWithTheWordBeforeIt)
{
    // Centres 110, 118 and 126: each within 10 of the one before, the last 16 from the first.
    const std::vector<TextSnapping::Line> lines = TextSnapping::lines({
        word(0, 50, QRectF(0, 100, 60, 20)),
        word(100, 50, QRectF(100, 108, 60, 20)),
        word(200, 50, QRectF(200, 116, 60, 20)),
    });
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].size(), 3u);
}

TEST(TextSnapping, WordsWithoutFiniteCoordinatesAreLeftOut)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double infinity = std::numeric_limits<double>::infinity();
    std::vector<RecognizedWord> words = twoLines;
    // Each added word breaks one thing: the line box, the word's x, the whole rectangle, or the
    // width alone beside a finite origin. NaN compares false with everything, so sorting by it
    // would have no consistent order.
    words.push_back({QRectF(10, 10, 10, 10), QRectF(0, nan, 10, 10)});
    words.push_back({QRectF(nan, 10, 10, 10), firstLine});
    words.push_back({Geometry::null(), firstLine});
    words.push_back({QRectF(10, 10, infinity, 10), firstLine});

    const std::vector<TextSnapping::Line> lines = TextSnapping::lines(words);

    ASSERT_EQ(lines.size(), 2u);
    // Together the lines hold the six good words, so none of the four added ones joined a line.
    EXPECT_EQ(lines[0].size() + lines[1].size(), twoLines.size());
}

TEST(TextSnapping, RectsCoverTheSelectedWordsOfEachLine)
{
    struct Case
    {
        const char* name;
        QPointF from;
        QPointF to;
        std::vector<QRectF> expected;
    };
    // Whole words are covered, however little of them the points touch. From (70, 10) to (70, 40),
    // the first line runs from its middle word to its end, 50 to 140, and the second from its
    // start to its middle word, 0 to 90. Swapping the points changes nothing, and points off the
    // text go to the nearest words.
    const Case cases[] = {
        {"inside one word", QPointF(55, 5), QPointF(60, 15), {QRectF(50, 0, 40, 20)}},
        {"middle of one line to middle of the next",
         QPointF(70, 10),
         QPointF(70, 40),
         {QRectF(50, 0, 90, 20), QRectF(0, 30, 90, 20)}},
        {"backwards", QPointF(70, 40), QPointF(70, 10), {QRectF(50, 0, 90, 20), QRectF(0, 30, 90, 20)}},
        {"from far away: the nearest words",
         QPointF(-500, -500),
         QPointF(900, 900),
         {QRectF(0, 0, 140, 20), QRectF(0, 30, 140, 20)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectRects(TextSnapping::rects(c.from, c.to, twoLines), c.expected);
    }
    EXPECT_TRUE(TextSnapping::rects(QPointF(0, 0), QPointF(10, 10), {}).empty());
}

TEST(TextSnapping, RectOfTwoWordsIsTheirUnion)
{
    const QRectF line(10, 8, 80, 16);
    const std::vector<RecognizedWord> words{{QRectF(10, 10, 30, 12), line}, {QRectF(50, 8, 40, 16), line}};

    // Spans x from 10 to 90, including the gap from 40 to 50, and y from 8 to 24, the taller
    // word's height.
    expectRects(TextSnapping::rects(QPointF(15, 15), QPointF(85, 15), words), {QRectF(10, 8, 80, 16)});
}

TEST(TextSnapping, WordRectsInsideAreaInReadingOrder)
{
    // Reversed input shows that the result follows the page and not the order of the list.
    std::vector<RecognizedWord> reversed(twoLines.rbegin(), twoLines.rend());

    // Touches the first word's right edge and reaches into the second line's middle word.
    expectRects(TextSnapping::wordRects(QRectF(40, 10, 20, 30), reversed),
                {QRectF(50, 0, 40, 20), QRectF(50, 30, 40, 20)});
    // The area covers y from 21 to 29, inside the gap between the lines at 20 and 30, so it meets
    // no word.
    EXPECT_TRUE(TextSnapping::wordRects(QRectF(0, 21, 200, 8), twoLines).empty());
}
