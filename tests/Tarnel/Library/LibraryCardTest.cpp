/*
 * Paints one library card through a real list view and judges it by single pixels of the grabbed
 * viewport. The fixture ties together a store with one red thumbnail, the list model and the card
 * as delegate, and box() gives the coordinates from which the tests pick their pixels. Thumbnails
 * arrive after the first paint, so painted() repaints and waits for the red before it hands out an
 * image. Layout and text are checked directly, without pixels.
 */
#include "Tarnel/Library/LibraryCard.h"

#include "Tarnel/Library/LibraryTestStore.h"
#include "Tarnel/Library/ScreenshotListModel.h"
#include "Tarnel/Library/SelectionMark.h"

#include <QCursor>
#include <QListView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Magenta has no green while white and the light grey box are full of it, so the green channel
// alone tells how much of a pixel the ring covers.
const QColor accent(255, 0, 255);

// Compares channel by channel, so no single one may be off by more than the tolerance; alpha is
// ignored.
bool near(QRgb pixel, QColor expected, int tolerance = 12)
{
    return qAbs(qRed(pixel) - expected.red()) <= tolerance &&
           qAbs(qGreen(pixel) - expected.green()) <= tolerance &&
           qAbs(qBlue(pixel) - expected.blue()) <= tolerance;
}

std::string describe(QRgb pixel)
{
    return QStringLiteral("(%1, %2, %3)").arg(qRed(pixel)).arg(qGreen(pixel)).arg(qBlue(pixel)).toStdString();
}

// One card in an icon-mode list, on white, with a magenta accent.
class LibraryCardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Keeps the pointer off the view, or a card under it would start with a hover ring.
        QCursor::setPos(QPoint(-100, -100));
        record = library.add({.createdAt = utc(2025, 3, 7, 9, 15),
                              .thumbnailData = jpegOf(QSize(320, 200), Qt::red),
                              .originalWidth = 2880,
                              .originalHeight = 1800});
        QPalette palette = view.palette();
        palette.setColor(QPalette::Base, Qt::white);
        palette.setColor(QPalette::Window, Qt::white);
        palette.setColor(QPalette::WindowText, Qt::black);
        palette.setColor(QPalette::Text, Qt::black);
        palette.setColor(QPalette::Highlight, accent);
        view.setPalette(palette);
        view.setViewMode(QListView::IconMode);
        // Without tracking, a widget gets mouse moves only while a button is held.
        view.setMouseTracking(true);
        view.viewport()->setAttribute(Qt::WA_Hover);
        view.setFrameShape(QFrame::NoFrame);
        view.setItemDelegate(&card);
        view.setModel(&model);
        view.resize(300, 260);
        view.show();
        // A failed ASSERT in SetUp keeps the test body from running, so no test reads pixels of a
        // view that never appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    // The card's rectangle in the view's pixels.
    QRect cardRect() const { return view.visualRect(model.index(0, 0)); }
    QRectF box() const { return LibraryCard::thumbnailBox(cardRect()); }

    // The view as painted once the thumbnail has come in.
    QImage painted()
    {
        view.viewport()->update();
        // The tolerance of 60 also lets a dimmed card through: at 85 % over white its red is about
        // (255, 38, 38).
        EXPECT_TRUE(QTest::qWaitFor([&] {
            const QImage image = view.viewport()->grab().toImage();
            return near(image.pixel(box().center().toPoint()), Qt::red, 60);
        }));
        return view.viewport()->grab().toImage();
    }

    // Members die in reverse order: the view goes first, then the delegate and the model it points
    // to, and the store last.
    LibraryTestStore library;
    Screenshot* record = nullptr;
    ScreenshotListModel model{library.context(), library.thumbnails};
    LibraryCard card{library.thumbnails};
    QListView view;
};

} // namespace

TEST(LibraryCardLayout, TheBoxHasTheRatio16AndTheTwoLinesStandUnderIt)
{
    // 320 / 1.6 = 200; the height of 999 passed in has no influence.
    const QRectF box = LibraryCard::thumbnailBox(QRectF(10, 20, 320, 999));
    EXPECT_EQ(box, QRectF(10, 20, 320, 200));
    ThumbnailCache thumbnails;
    const LibraryCard card(thumbnails);
    // A lower bound of 230, of which the box takes 200.
    EXPECT_GT(card.cardSize(320).height(), 200 + 8 + 2 + 2 * 10);
    EXPECT_EQ(card.cardSize(220).width(), 220);
}

TEST_F(LibraryCardTest, TheLinesAreTheDateWithoutYearAndThePlainPixelSize)
{
    EXPECT_EQ(LibraryCard::sizeText(*record), "2880 × 1800");
    // A five-digit width would reveal a thousands separator.
    record->setOriginalWidth(12000);
    EXPECT_EQ(LibraryCard::sizeText(*record), "12000 × 1800");

    const QString date = card.dateText(*record);
    EXPECT_TRUE(date.contains(QStringLiteral("Mar"))) << date.toStdString();
    EXPECT_TRUE(date.contains(QStringLiteral("7"))) << date.toStdString();
    EXPECT_FALSE(date.contains(QStringLiteral("2025"))) << date.toStdString();
    // The record's time has zero seconds, so a format with seconds would write ":00".
    EXPECT_FALSE(date.contains(QStringLiteral(":00"))) << "no seconds: " << date.toStdString();
    record->setCreatedAt(utc(2025, 4, 1, 9, 15));
    EXPECT_TRUE(card.dateText(*record).contains(QStringLiteral("Apr")));
}

// The format made ahead goes to the next card only; a card made after it makes its own, alike.
TEST_F(LibraryCardTest, CardsMadeWithAndWithoutThePreparedDateFormatWriteTheSameDate)
{
    LibraryCard::prepareDateFormat();
    const LibraryCard prepared(library.thumbnails);
    const LibraryCard plain(library.thumbnails);
    EXPECT_FALSE(prepared.dateText(*record).isEmpty());
    // The fixture's card was made before the format was prepared and serves as the reference for
    // both.
    EXPECT_EQ(prepared.dateText(*record), card.dateText(*record));
    EXPECT_EQ(plain.dateText(*record), card.dateText(*record));
}

TEST_F(LibraryCardTest, APlainCardShowsItsThumbnailFittedWithoutRingStarOrMark)
{
    // A 16:10 picture in a box less 8 all round is limited by the height. That leaves 4.8 more at
    // the sides, so the picture starts 12.8 from the left: 14 pixels in is red, 6 is not.
    const QImage image = painted();
    const QRectF box = this->box();

    EXPECT_TRUE(near(image.pixel(box.center().toPoint()), Qt::red, 30));
    // 320 × 200 fitted into the box less 8 on each side.
    EXPECT_TRUE(near(image.pixel(QPoint(int(box.left()) + 14, int(box.center().y()))), Qt::red, 30));
    EXPECT_FALSE(near(image.pixel(QPoint(int(box.left()) + 6, int(box.center().y()))), Qt::red, 60));
    EXPECT_TRUE(
        near(image.pixel(QPoint(int(box.center().x()), int(box.top()) + 6)), QColor(245, 245, 245), 6));
    EXPECT_FALSE(near(image.pixel(QPoint(int(box.left()), int(box.center().y()))), accent, 100));
    // Where a favourite has its star; here the picture must show through.
    const QPoint star(int(box.right()) - 16, int(box.top()) + 16);
    EXPECT_TRUE(near(image.pixel(star), Qt::red, 30)) << describe(image.pixel(star));
}

TEST_F(LibraryCardTest, AFavouriteShowsTheYellowStarInTheTopRightCorner)
{
    record->setIsFavorite(true);
    const QImage image = painted();
    const QRectF box = this->box();

    // Star and picture differ mainly in green, 204 against 0, so a tolerance of 40 cannot confuse
    // them.
    const QRgb star = image.pixel(QPoint(int(box.right()) - 16, int(box.top()) + 17));
    EXPECT_TRUE(near(star, QColor(255, 204, 0), 40)) << describe(star);
}

TEST_F(LibraryCardTest, TheHoverRingShowsUnderThePointerAndTheSelectedRingAlways)
{
    const QPoint edge(int(box().left()), int(box().center().y()));
    QTest::mouseMove(view.viewport(), box().center().toPoint());
    // The box's grey of 245 counts as white within 10, so the wait ends when the ring is painted
    // and not before.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !near(painted().pixel(edge), Qt::white, 10); }));
    QImage image = painted();
    // 60 % of magenta over white leaves 255 × 0.4 = 102 of green.
    EXPECT_TRUE(near(image.pixel(edge), QColor(255, 102, 255), 40))
        << "accent at 60 %: " << describe(image.pixel(edge));
    // A 2 pixel ring centred on the edge reaches 1 pixel inwards, so the next pixel keeps the
    // box's grey. At 3 pixels it reaches 1.5 and covers half of it, which brings green down to
    // about 122.
    EXPECT_GT(qGreen(image.pixel(edge + QPoint(1, 0))), 230) << "2 pixels wide, half outside";

    // The pointer still rests on the card, so this also shows that the selected ring wins over the
    // hover ring.
    card.setSelecting(true);
    card.setSelectedIDs({record->id()});
    image = painted();
    EXPECT_TRUE(near(image.pixel(edge), accent, 20)) << describe(image.pixel(edge));
    EXPECT_LT(qGreen(image.pixel(edge + QPoint(1, 0))), 200) << "3 pixels wide, half outside";
}

TEST_F(LibraryCardTest, SelectionModeDimsUnselectedCardsAndMarksThemWithARing)
{
    card.setSelecting(true);
    const QRectF box = this->box();
    const QPointF mark = box.topLeft() + QPointF(8, 8);

    QImage image = painted();
    const QRgb dimmed = image.pixel(box.center().toPoint());
    // Red at 85 % over white: 255 × 0.15 = 38 in green and blue.
    EXPECT_TRUE(near(dimmed, QColor(255, 38, 38), 20)) << "85 %: " << describe(dimmed);
    // Halfway down the mark's left rim; the dimmed red beneath has a green of about 38, so a value
    // above 180 has to come from the ring.
    const QRgb ring = image.pixel((mark + QPointF(1, SelectionMark::side / 2)).toPoint());
    EXPECT_GT(qGreen(ring), 180) << "a white ring: " << describe(ring);

    card.setSelectedIDs({record->id()});
    image = painted();
    EXPECT_TRUE(near(image.pixel(box.center().toPoint()), Qt::red, 30));
    const QRgb disc = image.pixel((mark + QPointF(2.5, SelectionMark::side / 2)).toPoint());
    EXPECT_TRUE(near(disc, accent, 20)) << "the accent disc: " << describe(disc);
}

TEST_F(LibraryCardTest, ACardWithoutAThumbnailShowsOnlyItsBox)
{
    record->setThumbnailData(QByteArray());

    // Grabs directly, because painted() would wait for a red that never comes.
    const QRgb centre = view.viewport()->grab().toImage().pixel(box().center().toPoint());
    EXPECT_TRUE(near(centre, QColor(245, 245, 245), 6)) << describe(centre);
}
