/*
 * Checks how TextRegions::find() divides a page into rectangles to be read separately. Page paints
 * bars for words on a grey image and remembers their boxes; fill() paints panels and pictures
 * without recording them. The tests compare the regions found with exact numbers, with column
 * borders, or through expectWordsKeptWhole() with the recorded words.
 */
#include "QuilloryCore/Text/TextRegions.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

// Stand-ins for words: dark bars 10 high, 30 wide and 6 apart, like small text.
class Page
{
public:
    // A new QImage has undefined pixels, so the fill gives the page its near-white background.
    Page() : m_image(600, 800, QImage::Format_Grayscale8) { m_image.fill(0xfb); }

    void line(int left, int top, int words, int ink = 0x20)
    {
        QPainter painter(&m_image);
        for (int i = 0; i < words; ++i) {
            // A step of 36 is the 30 px bar plus the 6 px gap; n words span 36n − 6 px.
            const QRect word(left + i * 36, top, 30, 10);
            painter.fillRect(word, QColor(ink, ink, ink));
            m_words.push_back(word);
        }
    }

    void fill(const QRect& rect, int grey) { QPainter(&m_image).fillRect(rect, QColor(grey, grey, grey)); }

    const QImage& image() const { return m_image; }
    const std::vector<QRect>& words() const { return m_words; }

private:
    QImage m_image;
    std::vector<QRect> m_words;
};

// Every word lies whole in exactly one region, and regions do not overlap.
void expectWordsKeptWhole(const std::vector<QRect>& regions, const std::vector<QRect>& words)
{
    for (const QRect& word : words) {
        int holding = 0;
        for (const QRect& region : regions) {
            // A region may hold a word or miss it entirely; a cut through a word fails.
            EXPECT_TRUE(region.contains(word) || !region.intersects(word));
            // Adds 1 for each region holding the word, so the total must be 1: 0 is a lost word, 2
            // one read twice.
            holding += region.contains(word);
        }
        EXPECT_EQ(holding, 1);
    }
    for (std::size_t i = 0; i < regions.size(); ++i) {
        for (std::size_t j = i + 1; j < regions.size(); ++j)
            EXPECT_FALSE(regions[i].intersects(regions[j]));
    }
}

} // namespace

TEST(TextRegions, FindsNothingOnABlankPage)
{
    Page page;
    // Three flat shades meet at x = 200 and x = 400: the borders between panels must not count as
    // text.
    page.fill(QRect(0, 0, 200, 800), 0xee);
    page.fill(QRect(400, 0, 200, 800), 0x2b);

    EXPECT_TRUE(TextRegions::find(page.image()).empty());
    EXPECT_TRUE(TextRegions::find(QImage()).empty());
}

TEST(TextRegions, KeepsLinesOfOneColumnTogetherWithAMargin)
{
    Page page;
    page.line(100, 100, 5);
    page.line(100, 120, 3);

    const std::vector<QRect> regions = TextRegions::find(page.image());

    ASSERT_EQ(regions.size(), 1u);
    // Five words span 5 × 36 − 6 = 174 px, and two lines from 100 to 130 span 30 px; a margin of 4
    // px on each side gives the rest.
    EXPECT_EQ(regions.front(), QRect(96, 96, 174 + 8, 30 + 8));
}

TEST(TextRegions, CutsColumnsAndPanelsApartLeftToRight)
{
    Page page;
    // Painted before the lines, which it would otherwise cover; the light ink then stands on the
    // dark half.
    page.fill(QRect(300, 0, 300, 800), 0x2b);
    page.line(20, 100, 6);
    page.line(20, 120, 6);
    page.line(320, 100, 4, 0xe0);
    page.line(320, 130, 4, 0xe0);

    const std::vector<QRect> regions = TextRegions::find(page.image());

    ASSERT_EQ(regions.size(), 2u);
    EXPECT_LT(regions[0].right(), 300);
    EXPECT_GE(regions[1].left(), 300);
    expectWordsKeptWhole(regions, page.words());
}

TEST(TextRegions, SplitsTallColumnsOnlyBetweenLines)
{
    Page page;
    // Gives 38 lines with 10 px between them, a column tall enough to need several regions.
    for (int top = 20; top < 780; top += 20)
        page.line(40, top, 8);

    const std::vector<QRect> regions = TextRegions::find(page.image());

    EXPECT_GT(regions.size(), 3u);
    expectWordsKeptWhole(regions, page.words());
}

TEST(TextRegions, KeepsAWideSpacedLineOfLargeTextWholeAndStillCutsWiderGaps)
{
    struct Case
    {
        int height;
        int gap;
        std::size_t regions;
    };
    // Words as tall bars, as wide as they are high, with the gap between them.
    for (const Case& c :
         {Case{30, 26, 1}, Case{60, 50, 1}, Case{120, 110, 1}, Case{30, 40, 2}, Case{60, 80, 2}}) {
        QImage image(800, 300, QImage::Format_Grayscale8);
        image.fill(0xfb);
        QPainter painter(&image);
        for (int i = 0; i < 2; ++i)
            painter.fillRect(QRect(20 + i * (c.height + c.gap), 100, c.height, c.height), Qt::black);
        painter.end();

        EXPECT_EQ(TextRegions::find(image).size(), c.regions) << c.height << " high, " << c.gap << " apart";
    }
}

TEST(TextRegions, PictureBesideTextIsCutAwayFromIt)
{
    Page page;
    // A striped picture, far taller than a line of text.
    for (int left = 20; left < 270; left += 8)
        page.fill(QRect(left, 20, 4, 400), 0x40);
    page.line(300, 100, 6);
    page.line(300, 120, 6);

    const std::vector<QRect> regions = TextRegions::find(page.image());

    // The picture keeps a region of its own, and the text region must start beyond the last
    // stripe, with room for a margin.
    ASSERT_EQ(regions.size(), 2u);
    EXPECT_LT(regions[0].right(), 300);
    EXPECT_GE(regions[1].left(), 280);
}
