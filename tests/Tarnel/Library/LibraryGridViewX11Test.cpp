/*
 * Drives the real X pointer through xdotool to delete a record while its card is being dragged out
 * of the grid, then checks that the grid drops the row and still selects by click. The test fills
 * a store of its own with three records and shows the grid over the list and section models.
 * Because the drag blocks in a nested event loop, the timers that move, delete and release are
 * armed before the button goes down.
 */
#include "Support/Xdotool.h"
#include "Tarnel/Library/CardGrid.h"
#include "Tarnel/Library/LibraryGridView.h"
#include "Tarnel/Library/LibraryTestStore.h"
#include "Tarnel/Library/ScreenshotListModel.h"
#include "Tarnel/Library/SectionFilterModel.h"
#include "Tarnel/Shared/AppState.h"

#include <QDrag>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

bool movePointer(QPoint global)
{
    return xdotool({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())});
}

bool click(QPoint global)
{
    return movePointer(global) && xdotool({QStringLiteral("click"), QStringLiteral("1")});
}

// Finds the card's middle from the view's current layout, so call it again after rows change.
// visualRect answers in viewport coordinates; the viewport maps them to the screen coordinates
// that mousemove takes.
QPoint cardCentre(const CardGrid& cards, int row)
{
    const QRect card = cards.visualRect(cards.model()->index(row, 0));
    return cards.viewport()->mapToGlobal(card.center());
}

} // namespace

TEST(LibraryGridViewX11, ARecordDeletedWhileItsCardIsDraggedLeavesTheViewWorking)
{
    AppState::shared().setSection(LibrarySection::All);
    AppState::shared().setSelectedID(std::nullopt);
    LibraryTestStore library;
    const QDateTime newest = QDateTime::currentDateTimeUtc().addSecs(-3600);
    // A QPointer turns null when its record is destroyed, which is how the test sees the deletion
    // finish.
    std::vector<QPointer<Screenshot>> records;
    for (int i = 0; i < 3; ++i) {
        const QString file = library.folder.filePath(QStringLiteral("picture-%1.png").arg(i));
        QImage picture(160, 90, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        ASSERT_TRUE(picture.save(file));
        records.emplace_back(library.add({.createdAt = newest.addSecs(-60 * i),
                                          .filePath = file,
                                          .thumbnailData = jpegOf(QSize(160, 90), Qt::darkCyan),
                                          .originalWidth = 160,
                                          .originalHeight = 90}));
    }
    library.context().save();
    ScreenshotListModel list{library.context(), library.thumbnails};
    SectionFilterModel section;
    section.setSourceModel(&list);
    LibraryGridView grid(section, library.thumbnails);
    grid.setGeometry(100, 100, 900, 600);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    CardGrid& cards = grid.cards();
    QTRY_COMPARE(cards.model()->rowCount(), 3);
    const QPoint dragged = cardCentre(cards, 0);
    const QUuid survivorID = records[2]->id();
    // A point outside the window: placed at 100,100 with size 900x600 its bottom right is 999,699,
    // so this is 1199,799.
    const QPoint elsewhere = grid.geometry().bottomRight() + QPoint(200, 100);

    // The drag runs its own event loop until the release: these steps run inside it.
    bool deletedDuringTheDrag = false;
    bool released = false;
    QTimer::singleShot(300, [&] { movePointer(elsewhere); });
    QTimer::singleShot(800, [&] {
        // The grid's QDrag lives until its exec() returns.
        deletedDuringTheDrag = cards.findChild<QDrag*>() != nullptr;
        library.context().remove(records[0]);
        library.context().save();
    });
    QTimer::singleShot(1500, [&] { released = xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}); });
    // Should the drag not end at the release, it is cancelled so that the test can report it.
    QTimer::singleShot(10000, [] { QDrag::cancel(); });
    ASSERT_TRUE(movePointer(dragged));
    ASSERT_TRUE(xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}));
    // The 30 pixels exceed Qt's default start distance of 10, so this move turns the press into a
    // drag.
    ASSERT_TRUE(movePointer(dragged + QPoint(30, 0)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return released; }, 15000));

    EXPECT_TRUE(deletedDuringTheDrag);
    QTRY_VERIFY(records[0].isNull());
    QTRY_COMPARE(cards.model()->rowCount(), 2);
    // With the first record gone, row 1 is the third one, whose id was read beforehand.
    ASSERT_TRUE(click(cardCentre(cards, 1)));
    QTRY_COMPARE(AppState::shared().selectedID(), std::optional<QUuid>(survivorID));
    AppState::shared().setSelectedID(std::nullopt);
}
