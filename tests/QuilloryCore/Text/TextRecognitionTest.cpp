/*
 * Draws known words with QPainter, passes the image to TextRecognition and compares the boxes that
 * come back with the ink measured while drawing. Most image tests take one path: drawLines()
 * paints twoLines and returns each word's ink box, recognize() reads the image, and
 * expectWordsWhereDrawn() walks both lists in step. Page colour, pixel format, output size and
 * engine count vary around that path. Box conversion and picking a word by point are checked on
 * hand-made rectangles, without an image.
 */
#include "QuilloryCore/Text/TextRecognition.h"

#include "QuilloryCore/Geometry.h"
#include "Support/NearGeometry.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Where each word of a drawn line landed: its ink box.
struct DrawnLine
{
    // Left to right, in the pixels of the image drawn on, with y growing downwards.
    std::vector<QRectF> words;
};

QFont textFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(28);
    return font;
}

// Draws each text on its own line, 40 px from the left and 60 px apart, and reports the words' ink.
std::vector<DrawnLine> drawLines(QImage& image, const QStringList& texts, const QColor& ink)
{
    // The painter lives until the function returns, so painting has ended by the time a caller
    // reads the image.
    QPainter painter(&image);
    painter.setFont(textFont());
    painter.setPen(ink);
    const QFontMetricsF metrics(textFont());
    std::vector<DrawnLine> lines;
    // Baselines fall at 50 and 110 for two lines, which fits the 160 px height of the pages used
    // here.
    double baseline = 50;
    for (const QString& text : texts) {
        DrawnLine line;
        double x = 40;
        for (const QString& word : text.split(QLatin1Char(' '))) {
            painter.drawText(QPointF(x, baseline), word);
            // tightBoundingRect() is relative to a text origin on the baseline, so moving it by
            // the drawing position gives the ink's place in the image.
            line.words.push_back(metrics.tightBoundingRect(word).translated(x, baseline));
            // Words are drawn one by one to know each box; advancing by the word plus a space
            // keeps the spacing of ordinary text.
            x += metrics.horizontalAdvance(word + QLatin1Char(' '));
        }
        lines.push_back(line);
        baseline += 60;
    }
    return lines;
}

// Three words and four, so a full match is seven boxes, and the unequal lines show up a word
// grouped with the wrong one.
const QStringList twoLines{QStringLiteral("Quick brown foxes"), QStringLiteral("jump over lazy dogs")};

QImage whitePage()
{
    QImage image(640, 160, QImage::Format_RGBA8888_Premultiplied);
    image.fill(Qt::white);
    return image;
}

// Compares the four edges one by one, so slack bounds the error of each edge rather than of
// position and size together.
void expectWithin(const QRectF& actual, const QRectF& expected, double slack)
{
    EXPECT_NEAR(Geometry::minX(actual), Geometry::minX(expected), slack);
    EXPECT_NEAR(Geometry::minY(actual), Geometry::minY(expected), slack);
    EXPECT_NEAR(Geometry::maxX(actual), Geometry::maxX(expected), slack);
    EXPECT_NEAR(Geometry::maxY(actual), Geometry::maxY(expected), slack);
}

// Recognised words against drawn lines: one word per drawn word, in order, near its ink, sharing a
// line box with the words of its own line only.
void expectWordsWhereDrawn(const std::vector<RecognizedWord>& words, const std::vector<DrawnLine>& lines,
                           double scale)
{
    std::size_t drawnCount = 0;
    for (const DrawnLine& line : lines)
        drawnCount += line.words.size();
    // Stops this function on a wrong count, since the loop below indexes words by the number drawn
    // and would run past a shorter list.
    ASSERT_EQ(words.size(), drawnCount);
    std::size_t i = 0;
    for (const DrawnLine& line : lines) {
        // The first word of a drawn line sets the line box that the rest of that line must repeat.
        const QRectF lineRect = words[i].lineRect;
        for (const QRectF& drawn : line.words) {
            SCOPED_TRACE(i);
            const RecognizedWord& word = words[i++];
            // Ink boxes are in image pixels and results in the size asked for, so both the box and
            // the tolerance scale: 3 units at scale 1, 7.5 at 2.5.
            expectWithin(word.rect, QRectF(drawn.topLeft() * scale, drawn.size() * scale), 3 * scale);
            EXPECT_TRUE(Geometry::equal(word.lineRect, lineRect));
            // A union equal to the line box means that the word lies wholly inside it.
            EXPECT_TRUE(Geometry::equal(Geometry::unite(word.lineRect, word.rect), word.lineRect));
        }
    }
    // The first and last words come from different drawn lines, so one box around everything would
    // fail here. Both lists must hold words by this point.
    EXPECT_FALSE(Geometry::equal(words.front().lineRect, words.back().lineRect));
}

} // namespace

TEST(TextRecognition, FindsDrawnWordsGroupedByLine)
{
    QImage image = whitePage();
    const std::vector<DrawnLine> lines = drawLines(image, twoLines, Qt::black);

    const std::vector<RecognizedWord> words = TextRecognition::recognize(image, image.size());

    expectWordsWhereDrawn(words, lines, 1);
}

TEST(TextRecognition, ScalesBoxesToTheSizeAskedFor)
{
    QImage image = whitePage();
    const std::vector<DrawnLine> lines = drawLines(image, twoLines, Qt::black);

    // Asks for 1600 × 400 from a 640 × 160 image; the pixels stay as they are and the returned
    // boxes grow.
    const std::vector<RecognizedWord> words = TextRecognition::recognize(image, image.size() * 2.5);

    expectWordsWhereDrawn(words, lines, 2.5);
}

// A dark panel is turned round before it is read, and its words are found where they were drawn.
TEST(TextRecognition, FindsLightWordsOnDark)
{
    QImage image = whitePage();
    image.fill(QColor(0x2b, 0x2d, 0x31));
    const std::vector<DrawnLine> lines = drawLines(image, twoLines, QColor(0xe3, 0xe3, 0xe3));

    expectWordsWhereDrawn(TextRecognition::recognize(image, image.size()), lines, 1);
}

TEST(TextRecognition, ReadsTransparentBackgroundsAsWhite)
{
    QImage image(640, 160, QImage::Format_RGBA8888_Premultiplied);
    // Transparent premultiplied pixels have zero colour channels, just like the black ink, so
    // alpha alone separates text from background here.
    image.fill(Qt::transparent);
    const std::vector<DrawnLine> lines = drawLines(image, twoLines, Qt::black);

    expectWordsWhereDrawn(TextRecognition::recognize(image, image.size()), lines, 1);
}

// Whatever its pixel layout, an image is read as it shows over white.
TEST(TextRecognition, ReadsEveryPixelLayoutAsItShowsOnWhite)
{
    QImage opaque(640, 160, QImage::Format_RGB32);
    opaque.fill(Qt::white);
    const std::vector<DrawnLine> lines = drawLines(opaque, twoLines, Qt::black);
    QImage transparent(640, 160, QImage::Format_ARGB32_Premultiplied);
    transparent.fill(Qt::transparent);
    // Same texts and positions as on the opaque page, so the ink boxes in lines serve for both and
    // the result is dropped.
    drawLines(transparent, twoLines, Qt::black);
    struct Case
    {
        QImage::Format format;
        // A reference, so both source images must outlive the table.
        const QImage& source;
    };
    // Formats without alpha start from the opaque page because they cannot hold transparency;
    // those with alpha start from the transparent one and must give the same words.
    const Case cases[] = {
        {QImage::Format_RGB32, opaque},
        {QImage::Format_RGBX8888, opaque},
        {QImage::Format_Grayscale8, opaque},
        {QImage::Format_RGB888, opaque},
        {QImage::Format_ARGB32, transparent},
        {QImage::Format_ARGB32_Premultiplied, transparent},
        {QImage::Format_RGBA8888, transparent},
        {QImage::Format_RGBA64_Premultiplied, transparent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        const QImage image = c.source.convertToFormat(c.format);
        expectWordsWhereDrawn(TextRecognition::recognize(image, image.size()), lines, 1);
    }
}

TEST(TextRecognition, GivesTheSameWordsWithOneEngineOrMany)
{
    QImage image = whitePage();
    drawLines(image, twoLines, Qt::black);

    // The last argument is the number of engines. Comparing whole vectors also requires the same
    // order, however the work was shared out.
    EXPECT_EQ(TextRecognition::recognize(image, image.size(), 1),
              TextRecognition::recognize(image, image.size(), 8));
}

TEST(TextRecognition, FindsNothingWithoutTextOrRoom)
{
    QImage text = whitePage();
    drawLines(text, twoLines, Qt::black);
    QImage tiny(1, 1, QImage::Format_RGBA8888_Premultiplied);
    tiny.fill(Qt::black);
    struct Case
    {
        const char* name;
        QImage image;
        QSizeF size;
    };
    // Each case takes away one thing: the text, the pixels, or the room in the requested size. The
    // last maps 640 × 160 to 6.4 × 1.6, a hundredth, so a word 100 px wide would be one unit wide.
    const Case cases[] = {
        {"blank page", whitePage(), whitePage().size()},
        {"null image", QImage(), QSizeF(100, 100)},
        {"one pixel", tiny, QSizeF(1, 1)},
        {"empty size", text, QSizeF(0, 0)},
        // Every word shrinks to a unit or less.
        {"words of one unit", text, QSizeF(6.4, 1.6)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(TextRecognition::recognize(c.image, c.size).empty());
    }
}

TEST(TextRecognition, ConvertsBottomLeftNormalisedBoxes)
{
    // The source box's y counts up from the bottom: its top edge is at 0.5 + 0.25 = 0.75, so from
    // the top it is (1 − 0.75) × 500 = 125. Without the flip, y would be 250.
    expectNear(TextRecognition::imageRect(QRectF(0.125, 0.5, 0.25, 0.25), QSizeF(1000, 500)),
               QRectF(125, 125, 250, 125));
}

TEST(TextRecognition, PicksTheWordUnderAPoint)
{
    // One line: words at 0…20 and 26…46 (a 6-unit gap), 10 high, in a line box 0…46 × 10…20.
    const QRectF line(0, 10, 46, 10);
    const RecognizedWord left{QRectF(0, 10, 20, 10), line};
    const RecognizedWord right{QRectF(26, 10, 20, 10), line};
    const std::vector<RecognizedWord> words{left, right};
    struct Case
    {
        const char* name;
        QPointF point;
        std::optional<RecognizedWord> expected;
    };
    // The left word ends at 20 and the right starts at 26. At 22.5 the distances are 2.5 and 3.5,
    // at 23.5 they swap, and at 23 both are 3, so order decides. The line box reaches at least 3.5
    // past its right end (49.5) but not 5 (51), and less than 2.5 above its top (7.5).
    const Case cases[] = {
        {"within 2 of a word", QPointF(21.5, 15), left},
        {"nearer the left word", QPointF(22.5, 15), left},
        {"nearer the right word", QPointF(23.5, 15), right},
        {"equally near: the earlier word", QPointF(23, 15), left},
        {"in the grown line box", QPointF(49.5, 21), right},
        {"beyond the grown line box", QPointF(51, 15), std::nullopt},
        {"above the grown line box", QPointF(10, 7.5), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TextRecognition::word(c.point, words), c.expected);
    }
    EXPECT_EQ(TextRecognition::word(QPointF(10, 15), {}), std::nullopt);
}

TEST(TextRecognition, EarlierWordWinsWhereGrownBoxesOverlap)
{
    const QRectF line(0, 0, 100, 10);
    const RecognizedWord first{QRectF(0, 0, 20, 10), line};
    const RecognizedWord second{QRectF(21, 0, 20, 10), line};

    // The point is inside the second word's own box and 1.5 past the end of the first, yet the
    // first wins: list order counts before nearness once a grown box holds the point.
    EXPECT_EQ(TextRecognition::word(QPointF(21.5, 5), {first, second}), first);
}

TEST(TextRecognition, WordsOfOneLineShareOneLineBoxAtEverySize)
{
    // Large headings space their words wider than the gaps that set columns of small text apart.
    for (const QString& text : {QStringLiteral("Quick brown fox"), QStringLiteral("man over sun")}) {
        for (int pixelSize : {16, 32, 48, 56, 64, 80, 100, 120}) {
            QFont font(QStringLiteral("DejaVu Sans"));
            font.setPixelSize(pixelSize);
            const QFontMetricsF metrics(font);
            // Leaves 40 px around the text on each side, to match the drawing origin below, so
            // large sizes are not cut off.
            QImage image(int(metrics.horizontalAdvance(text)) + 80, int(metrics.height()) + 80,
                         QImage::Format_RGBA8888_Premultiplied);
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.setFont(font);
            painter.setPen(Qt::black);
            painter.drawText(QPointF(40, 40 + metrics.ascent()), text);
            // Ends painting before the image is read; the painter would otherwise stay active on
            // it until the end of the loop body.
            painter.end();

            const std::vector<RecognizedWord> words = TextRecognition::recognize(image, image.size());

            // Also guards words.front() below; a wrong count ends the whole test, leaving the
            // remaining sizes unrun.
            ASSERT_EQ(words.size(), 3u) << text.toStdString() << " at " << pixelSize;
            for (const RecognizedWord& word : words)
                EXPECT_TRUE(Geometry::equal(word.lineRect, words.front().lineRect))
                    << text.toStdString() << " at " << pixelSize;
        }
    }
}
