/*
 * Shows a real filmstrip over a test library and checks its layout, painting and input. Records go
 * from LibraryTestStore through the list model and the section filter into the strip, so cells
 * follow the same path as library data. Positions come from visualRect, colours from grabbed
 * images of the viewport. Opening a screenshot is seen in the shared AppState, whose selection is
 * therefore cleared after each test.
 */
#include "Tarnel/Library/FilmstripView.h"

#include "Support/FakeDesktopServices.h"
#include "Tarnel/Library/LibraryTestStore.h"
#include "Tarnel/Library/ScreenshotListModel.h"
#include "Tarnel/Library/SectionFilterModel.h"
#include "Tarnel/Shared/AppState.h"

#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

// Magenta is set as the highlight colour so that the outline can be recognised in the painted
// pixels.
const QColor accent(255, 0, 255);

class FilmstripViewTest : public ::testing::Test
{
protected:
    void TearDown() override { AppState::shared().setSelectedID(std::nullopt); }

    // `count` records a minute apart, newest first in the strip.
    std::vector<Screenshot*> addRecords(int count, const QByteArray& thumbnail = QByteArray())
    {
        // Earlier entries get later times: with three records they are 3, 2 and 1 minutes after
        // the start. As the strip shows the newest first, records[i] is the cell in row i.
        std::vector<Screenshot*> records;
        for (int i = 0; i < count; ++i)
            records.push_back(library.add(
                {.createdAt = utc(2025, 3, 1).addSecs(60 * (count - i)), .thumbnailData = thumbnail}));
        return records;
    }

    std::unique_ptr<FilmstripView> showStrip(std::optional<QUuid> openID, int width = 800)
    {
        auto strip = std::make_unique<FilmstripView>(section, library.thumbnails, openID);
        QPalette palette = strip->palette();
        palette.setColor(QPalette::Highlight, accent);
        strip->setPalette(palette);
        strip->resize(width, 80);
        strip->show();
        // Not an ASSERT, because those cannot be used in a function that returns a value.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(strip.get()));
        return strip;
    }

    // The models below refer to this store, so it is declared before them and destroyed after
    // them.
    LibraryTestStore library;
    ScreenshotListModel list{library.context(), library.thumbnails};
    SectionFilterModel section;

    void SetUp() override { section.setSourceModel(&list); }
};

int centreOf(const FilmstripView& strip, int row)
{
    return strip.visualRect(strip.model()->index(row, 0)).center().x();
}

} // namespace

TEST_F(FilmstripViewTest, AnEmptyStripKeepsItsHeight)
{
    const auto strip = showStrip(std::nullopt);

    EXPECT_EQ(strip->height(), 80);
    EXPECT_EQ(strip->model()->rowCount(), 0);
}

TEST_F(FilmstripViewTest, CellsAre96By60PaddedAndEightApart)
{
    addRecords(3);
    const auto strip = showStrip(std::nullopt);
    const QPoint origin = strip->viewport()->geometry().topLeft();

    const QRect first = strip->visualRect(strip->model()->index(0, 0));
    const QRect second = strip->visualRect(strip->model()->index(1, 0));
    // visualRect is relative to the viewport, so the viewport's own offset is added to get the
    // place in the strip. 10 above, 60 of cell and 10 below make up the height of 80.
    EXPECT_EQ(first.translated(origin), QRect(12, 10, 96, 60));
    // QRect::right() is the last column inside the cell, hence the extra 1: with the first cell
    // from 12 to 107 and the second starting at 116, the gap is 116 - 107 - 1 = 8.
    EXPECT_EQ(second.left() - first.right() - 1, 8);
}

TEST_F(FilmstripViewTest, TheOpenScreenshotIsCentredOnFirstShowAndTheEndsScrollOnlyAsFarAsTheyCan)
{
    const std::vector<Screenshot*> records = addRecords(1000);
    struct Case
    {
        int open;
        const char* expectation;
    };
    for (const Case& test : {Case{500, "centred"}, Case{0, "at the start"}, Case{999, "at the end"}}) {
        SCOPED_TRACE(test.expectation);
        const auto strip = showStrip(records[test.open]->id());
        const QScrollBar& scroll = *strip->horizontalScrollBar();

        // The scroll range is known only after the cells have been laid out.
        ASSERT_TRUE(QTest::qWaitFor([&] { return scroll.maximum() > 0; }));
        // The first and last cells cannot reach the middle, since the strip does not scroll past
        // its ends. The cell in row 500 can, give or take a pixel of rounding.
        if (test.open == 0)
            EXPECT_EQ(scroll.value(), 0);
        else if (test.open == 999)
            EXPECT_EQ(scroll.value(), scroll.maximum());
        else
            EXPECT_NEAR(centreOf(*strip, 500), strip->viewport()->width() / 2, 1);
    }
}

TEST_F(FilmstripViewTest, ExactlyTheOpenScreenshotHasTheAccentOutline)
{
    const std::vector<Screenshot*> records = addRecords(5);
    const auto strip = showStrip(records[2]->id());
    const QImage image = strip->viewport()->grab().toImage();

    int outlined = 0;
    for (int row = 0; row < 5; ++row) {
        const QRect cell = strip->visualRect(strip->model()->index(row, 0));
        // Samples the middle of the cell's left edge, where an outline would be drawn.
        const QRgb edge = image.pixel(cell.left(), cell.center().y());
        if (qRed(edge) > 200 && qGreen(edge) < 60 && qBlue(edge) > 200) {
            ++outlined;
            EXPECT_EQ(row, 2);
        }
    }
    EXPECT_EQ(outlined, 1);
}

TEST_F(FilmstripViewTest, ACellShowsItsThumbnailFilledAndTheNewOneAfterASave)
{
    const std::vector<Screenshot*> records = addRecords(1, jpegOf(QSize(480, 200), Qt::red));
    const auto strip = showStrip(records[0]->id());
    const QRect cell = strip->visualRect(strip->model()->index(0, 0));
    const auto colourAt = [&](QPoint point) { return strip->viewport()->grab().toImage().pixel(point); };

    ASSERT_TRUE(QTest::qWaitFor([&] { return qRed(colourAt(cell.center())) > 200; }));
    // The 480 x 200 picture is wider than the cell. Fitted inside 96 x 60 it would be 40 high and
    // leave 10 empty at the top; filled, it is 144 wide with its sides cut off, so a point 4 below
    // the top is red.
    EXPECT_GT(qRed(colourAt(cell.topLeft() + QPoint(8, 4))), 200) << "filled to the top";

    // The running strip has to notice the change of the record by itself; nothing here reloads the
    // model.
    records[0]->setThumbnailData(jpegOf(QSize(480, 200), Qt::blue));
    EXPECT_TRUE(QTest::qWaitFor([&] { return qBlue(colourAt(cell.center())) > 200; }));
}

TEST_F(FilmstripViewTest, AClickOpensTheCellsScreenshot)
{
    const std::vector<Screenshot*> records = addRecords(3);
    const auto strip = showStrip(records[0]->id());

    QTest::mouseClick(strip->viewport(), Qt::LeftButton, {},
                      strip->visualRect(strip->model()->index(2, 0)).center());

    EXPECT_EQ(AppState::shared().selectedID(), records[2]->id());
}

TEST_F(FilmstripViewTest, TheMenuActsOnTheCellItWasOpenedOn)
{
    FakeDesktopServices desktop;
    const std::vector<Screenshot*> records = addRecords(3);
    const auto strip = showStrip(records[0]->id());
    QMenu menu;

    // The menu is opened on row 1 while row 0 is the open screenshot, so acting on the wrong one
    // of the two would show.
    ASSERT_TRUE(strip->populateContextMenu(menu, strip->visualRect(strip->model()->index(1, 0)).center()));
    for (QAction* action : menu.actions()) {
        if (action->text() == QStringLiteral("Open in Editor"))
            action->trigger();
    }

    EXPECT_EQ(AppState::shared().selectedID(), records[1]->id());
    QMenu nothing;
    // Three cells end at about 12 + 3 * 96 + 2 * 8 = 316, so this point is on empty ground and
    // gets no menu.
    EXPECT_FALSE(strip->populateContextMenu(nothing, QPoint(790, 40)));
}

TEST_F(FilmstripViewTest, TheVerticalWheelScrollsSideways)
{
    // Fifty cells need 50 * 96 + 49 * 8 = 5192, far more than the strip's width of 800, so there
    // is room to scroll.
    addRecords(50);
    const auto strip = showStrip(std::nullopt);
    QScrollBar& scroll = *strip->horizontalScrollBar();
    ASSERT_TRUE(QTest::qWaitFor([&] { return scroll.maximum() > 0; }));
    scroll.setValue(0);

    const QPointF where(100, 40);
    // One notch of an ordinary wheel, turned down: only the vertical angle is set, and the
    // horizontal bar has to move on from 0.
    QWheelEvent wheel(where, strip->viewport()->mapToGlobal(where), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(strip->viewport(), &wheel);

    EXPECT_GT(scroll.value(), 0);
}
