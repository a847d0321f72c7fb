/*
 * Wraps one twelve-word text at different widths and compares the lines and the height they need.
 * A label limited to two lines is held against one made with 0, which sets no limit, so the full
 * wrapping shows what the limited label should share with it.
 */
#include "Tarnel/Shared/ElidedTextLabel.h"

#include "Tarnel/Shared/SystemFont.h"

#include <gtest/gtest.h>

namespace {

const QString text = QStringLiteral("one two three four five six seven eight nine ten eleven twelve");

ElidedTextLabel* label(int maximumLines, QWidget* parent = nullptr)
{
    auto* made = new ElidedTextLabel(systemFont(12), Qt::black, maximumLines, parent);
    made->setText(text);
    return made;
}

} // namespace

TEST(ElidedTextLabel, WrapsAtWordsAndElidesTheLastLineAllowed)
{
    const std::unique_ptr<ElidedTextLabel> two(label(2));
    const std::unique_ptr<ElidedTextLabel> unlimited(label(0));
    // Room for about three words, so the whole text needs more than two lines.
    const int narrow = two->fontMetrics().horizontalAdvance(QStringLiteral("one two three "));

    const QStringList wide = two->lines(two->sizeHint().width());
    const QStringList elided = two->lines(narrow);
    const QStringList all = unlimited->lines(narrow);

    EXPECT_EQ(wide, QStringList{text});
    ASSERT_EQ(elided.size(), 2);
    EXPECT_EQ(elided[0], all[0]);
    EXPECT_TRUE(elided[1].endsWith(QChar(0x2026))) << elided[1].toStdString();
    EXPECT_LE(two->fontMetrics().horizontalAdvance(elided[1]), narrow);
    EXPECT_GT(all.size(), 2);
    // Joining with single spaces gives the text back, so wrapping loses no word.
    EXPECT_EQ(all.join(QLatin1Char(' ')), text);
    EXPECT_EQ(two->heightForWidth(narrow), 2 * two->fontMetrics().lineSpacing());
    EXPECT_EQ(unlimited->heightForWidth(narrow), int(all.size()) * unlimited->fontMetrics().lineSpacing());
}
