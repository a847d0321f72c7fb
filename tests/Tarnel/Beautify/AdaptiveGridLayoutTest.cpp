/*
 * Checks a grid layout that derives its columns from the width and its height from the resulting
 * rows. The tests ask the layout for these numbers directly, or show the widget and read where the
 * items were put. The expected positions follow from equal columns with the items centred in them.
 */
#include "Tarnel/Beautify/AdaptiveGridLayout.h"

#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

constexpr QSize itemSize(60, 50);

// Ten fixed items in a grid of 64-pixel columns, 4 apart, rows 8 apart.
struct Grid
{
    // Declared first because the layout is built on it; as their parent it also deletes the layout
    // and the items.
    QWidget widget;
    AdaptiveGridLayout* layout = new AdaptiveGridLayout(64, 4, 8, &widget);
    std::vector<QWidget*> items;

    Grid()
    {
        for (int i = 0; i < 10; ++i) {
            auto* item = new QWidget(&widget);
            item->setFixedSize(itemSize);
            layout->addWidget(item);
            items.push_back(item);
        }
    }
};

} // namespace

TEST(AdaptiveGridLayout, ColumnsAndHeightFollowTheWidth)
{
    const struct
    {
        // Columns are (width + 4) / (64 + 4), rounded down but at least one: 676 gives 680 / 68 =
        // 10, 675 gives 9, and 10 gives 0, raised to 1. Columns may outnumber the items, as the 14
        // at 1000 do.
        int width;
        int columns;
        int height;
    } cases[] = {
        {676, 10, 50},         // exactly ten 64-pixel columns with their gaps
        {675, 9, 50 + 8 + 50}, // one pixel less wraps the last item
        {400, 5, 108},         {335, 4, 3 * 50 + 2 * 8}, {64, 1, 10 * 50 + 9 * 8}, {10, 1, 10 * 50 + 9 * 8},
        {1000, 14, 50},
    };
    Grid grid;
    for (const auto& [width, columns, height] : cases) {
        SCOPED_TRACE(width);
        EXPECT_EQ(grid.layout->columns(width), columns);
        EXPECT_EQ(grid.layout->heightForWidth(width), height);
    }
}

TEST(AdaptiveGridLayout, ItemsAreCentredInEqualColumns)
{
    Grid grid;

    grid.widget.resize(400, grid.layout->heightForWidth(400));
    grid.widget.show();

    // Five columns of (400 - 4 * 4) / 5 = 76.8 pixels.
    EXPECT_EQ(grid.items[0]->geometry(), QRect(QPoint(8, 0), itemSize));
    // The second column starts at 76.8 + 4 = 80.8, and centring adds (76.8 - 60) / 2 = 8.4, which
    // makes 89.2, rounded to 89.
    EXPECT_EQ(grid.items[1]->geometry(), QRect(QPoint(89, 0), itemSize));
    EXPECT_EQ(grid.items[4]->geometry(), QRect(QPoint(332, 0), itemSize));
    EXPECT_EQ(grid.items[5]->geometry(), QRect(QPoint(8, 58), itemSize));
}

TEST(AdaptiveGridLayout, HiddenItemsTakeNoCell)
{
    Grid grid;
    grid.items[0]->hide();
    grid.widget.resize(676, 50);

    grid.widget.show();

    EXPECT_EQ(grid.items[1]->geometry().topLeft(), QPoint(2, 0));
    // (612 + 4) / 68 gives nine columns, just enough for the nine visible items; counting the
    // hidden one would add a second row.
    EXPECT_EQ(grid.layout->heightForWidth(612), 50);
}

TEST(AdaptiveGridLayout, AnItemWiderThanTheMinimumWidensEveryColumnInsteadOfBeingSqueezed)
{
    Grid grid;
    grid.items[3]->setFixedSize(70, 50);

    grid.widget.resize(300, grid.layout->heightForWidth(300));
    grid.widget.show();

    // (300 + 4) / (70 + 4): four columns of (300 - 3 * 4) / 4 = 72 pixels.
    EXPECT_EQ(grid.layout->columns(300), 4);
    // Columns repeat every 72 + 4 = 76 pixels, and the item has (72 - 70) / 2 = 1 pixel to its
    // left.
    EXPECT_EQ(grid.items[3]->geometry(), QRect(QPoint(3 * 76 + 1, 0), QSize(70, 50)));
    EXPECT_EQ(grid.layout->minimumSize().width(), 70);
}

TEST(AdaptiveGridLayout, InAColumnOfWidgetsItTakesTheHeightOfItsWidthNotOfOneColumn)
{
    QWidget outer;
    auto* stack = new QVBoxLayout(&outer);
    stack->setContentsMargins(0, 0, 0, 0);
    Grid grid;
    stack->addWidget(&grid.widget);

    outer.resize(676, outer.heightForWidth(676));
    outer.show();

    // One column of all ten items would be 10 * 50 + 9 * 8 = 572 high; at this width they fit in
    // one row.
    EXPECT_EQ(outer.minimumSizeHint().height(), 50);
    EXPECT_EQ(grid.widget.height(), 50);
    EXPECT_EQ(outer.heightForWidth(335), 3 * 50 + 2 * 8);
    // The outer widget became the parent of a widget that the grid holds by value; taking it back
    // leaves the grid as its only owner.
    stack->removeWidget(&grid.widget);
    grid.widget.setParent(nullptr);
}
