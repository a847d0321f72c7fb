/*
 * Checks what the context menu of a screenshot offers and does, and the question asked before a
 * permanent deletion. Most tests add a picture through LibraryService, let populate fill a QMenu,
 * trigger an item by its title and then look at the record, the clipboard, AppState or the message
 * box opened under the window. The library, the clipboard and AppState are shared by the whole
 * process, so the fixture resets what its tests touch; the tests outside the fixture empty the
 * library themselves.
 */
#include "Tarnel/Library/ScreenshotContextMenu.h"

#include "Support/FakeDesktopServices.h"
#include "Support/TestLibrary.h"
#include "Tarnel/Library/PermanentDeletion.h"
#include "Tarnel/Shared/AppState.h"
#include "Tarnel/Storage/LibraryService.h"

#include <QClipboard>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Writes a separator as a dash, so that one joined string pins the titles, their order and the
// grouping.
QStringList titlesOf(const QMenu& menu)
{
    QStringList titles;
    for (const QAction* action : menu.actions())
        titles << (action->isSeparator() ? QStringLiteral("—") : action->text());
    return titles;
}

std::string joined(const QStringList& titles)
{
    return titles.join(QStringLiteral(" | ")).toStdString();
}

// Triggers the first item whose title matches exactly. A missing title is recorded as a failure,
// but the calling test runs on.
void choose(const QMenu& menu, const QString& title)
{
    for (QAction* action : menu.actions()) {
        if (action->text() == title)
            return action->trigger();
    }
    ADD_FAILURE() << "no item " << title.toStdString();
}

void click(QMessageBox& box, const QString& title)
{
    for (QAbstractButton* button : box.buttons()) {
        // A platform style may put a mnemonic ampersand in a button's text, so it is taken out
        // before comparing. text() returns a copy: the button keeps its own.
        if (button->text().remove(QLatin1Char('&')) == title)
            return button->click();
    }
    ADD_FAILURE() << "no button " << title.toStdString();
}

class ScreenshotContextMenuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        emptyTestLibrary();
        // A known text that a copy would replace. If it is still there afterwards, nothing was
        // written to the clipboard.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    }
    void TearDown() override
    {
        // The selection and the pending trash would otherwise carry over into the next test.
        AppState::shared().setSelectedID(std::nullopt);
        AppState::shared().setPendingTrash({});
        emptyTestLibrary();
    }

    // Adds a picture of 40x30, the size by which the copy test recognises it on the clipboard. The
    // library holds the record, so the reference is good only until that record is deleted.
    static Screenshot& addScreenshot()
    {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        return *LibraryService::add(image);
    }

    QWidget window;
    QMenu menu;
    FakeDesktopServices desktop;
    // The spy is made anew with each fixture, so its count covers the toasts of one test.
    QSignalSpy toasts{&AppState::shared(), &AppState::toastChanged};
};

} // namespace

TEST_F(ScreenshotContextMenuTest, ARecordInTheTrashOffersOnlyRestoreAndDeletion)
{
    Screenshot& screenshot = addScreenshot();
    LibraryService::setTrashed(screenshot, true);

    ScreenshotContextMenu::populate(menu, screenshot, &window);

    EXPECT_EQ(joined(titlesOf(menu)), "Restore | Delete Permanently");
}

TEST_F(ScreenshotContextMenuTest, AnyOtherRecordOffersFiveItemsWhoseFavouriteItemFollowsTheFlag)
{
    Screenshot& screenshot = addScreenshot();

    ScreenshotContextMenu::populate(menu, screenshot, &window);
    EXPECT_EQ(joined(titlesOf(menu)),
              "Open in Editor | Copy Image | Show in File Manager | Add to Favorites | — | Move to Trash…");

    choose(menu, QStringLiteral("Add to Favorites"));
    EXPECT_TRUE(screenshot.isFavorite());
    QMenu next;
    // A second menu is filled after the flag changed, to show the title chosen for a favourite.
    // Index 3 is the fourth item, the same place that held Add to Favorites.
    ScreenshotContextMenu::populate(next, screenshot, &window);
    EXPECT_EQ(titlesOf(next)[3], "Remove from Favorites");
    choose(next, QStringLiteral("Remove from Favorites"));
    EXPECT_FALSE(screenshot.isFavorite());
    EXPECT_EQ(toasts.count(), 0);
}

TEST_F(ScreenshotContextMenuTest, OpenRevealAndMoveToTrashHandTheRecordOn)
{
    Screenshot& screenshot = addScreenshot();
    ScreenshotContextMenu::populate(menu, screenshot, &window);

    choose(menu, QStringLiteral("Open in Editor"));
    choose(menu, QStringLiteral("Show in File Manager"));
    choose(menu, QStringLiteral("Move to Trash…"));

    EXPECT_EQ(AppState::shared().selectedID(), screenshot.id());
    EXPECT_EQ(desktop.revealed, QList<QStringList>{{screenshot.filePath()}});
    EXPECT_EQ(AppState::shared().pendingTrash(), QList<QUuid>{screenshot.id()});
    EXPECT_FALSE(screenshot.isTrashed()) << "the main window asks first";
}

TEST_F(ScreenshotContextMenuTest, CopyImageCopiesThePictureFileAndSaysSo)
{
    Screenshot& screenshot = addScreenshot();
    ScreenshotContextMenu::populate(menu, screenshot, &window);

    choose(menu, QStringLiteral("Copy Image"));

    const QImage copied = QGuiApplication::clipboard()->image();
    EXPECT_EQ(copied.size(), QSize(40, 30));
    EXPECT_EQ(AppState::shared().toast(), QStringLiteral("Copied to clipboard"));
}

TEST_F(ScreenshotContextMenuTest, CopyImageOfAnUnreadableFileDoesNothing)
{
    Screenshot& screenshot = addScreenshot();
    // The record stays in the library and only its picture goes, so the menu is filled as usual
    // and the copy finds nothing to read.
    QFile::remove(screenshot.filePath());
    ScreenshotContextMenu::populate(menu, screenshot, &window);

    choose(menu, QStringLiteral("Copy Image"));

    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    EXPECT_EQ(toasts.count(), 0);
}

TEST_F(ScreenshotContextMenuTest, AFlagChangeTheStoreCannotKeepIsPutBackAndReported)
{
    struct Case
    {
        const char* item;
        bool trashed;
    };
    // One case for each flag: the first sets the favourite flag on a record outside the trash, the
    // second clears the trashed flag on one inside it. The starting state matters because the two
    // kinds of record get different menus.
    for (const Case& test : {Case{"Add to Favorites", false}, Case{"Restore", true}}) {
        SCOPED_TRACE(test.item);
        Screenshot& screenshot = addScreenshot();
        LibraryService::setTrashed(screenshot, test.trashed);
        // A copy of all the fields, taken after the trashing, so the later comparison also catches
        // a change to a field other than the flag.
        const Screenshot::Fields before = screenshot.fields();
        QMenu items;
        ScreenshotContextMenu::populate(items, screenshot, &window);

        {
            // The block ends this object's life before the next case has to add and trash a record
            // of its own.
            StoreRefusingUpdates refusing;
            choose(items, QString::fromUtf8(test.item));
        }

        EXPECT_EQ(screenshot.fields(), before);
        EXPECT_EQ(AppState::shared().toast(), QStringLiteral("Couldn't save: disk is full"));
    }
}

TEST_F(ScreenshotContextMenuTest, ItemsOfARecordThatIsGoneDoNothing)
{
    Screenshot& screenshot = addScreenshot();
    ScreenshotContextMenu::populate(menu, screenshot, &window);
    LibraryService::deletePermanently(screenshot);
    // Objects given to deleteLater go only when a DeferredDelete event is delivered, and this test
    // runs no event loop. Delivering those events here makes sure the items are triggered after
    // the record is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    for (QAction* action : menu.actions())
        action->trigger();

    EXPECT_EQ(AppState::shared().selectedID(), std::nullopt);
    EXPECT_TRUE(AppState::shared().pendingTrash().isEmpty());
    EXPECT_TRUE(desktop.revealed.isEmpty());
    EXPECT_EQ(toasts.count(), 0);
}

TEST_F(ScreenshotContextMenuTest, DeletePermanentlyAsksAndCancelKeepsEverything)
{
    Screenshot& screenshot = addScreenshot();
    LibraryService::setTrashed(screenshot, true);
    ScreenshotContextMenu::populate(menu, screenshot, &window);

    // The trigger returns with the question still open, so the test can find the box among the
    // window's children and press its buttons.
    choose(menu, QStringLiteral("Delete Permanently"));
    QMessageBox* box = window.findChild<QMessageBox*>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("Delete 1 screenshot permanently?"));
    EXPECT_EQ(box->informativeText(),
              QStringLiteral("The image file is removed from disk. This can't be undone."));
    EXPECT_EQ(box->parentWidget(), &window);
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    click(*box, QStringLiteral("Cancel"));

    EXPECT_EQ(ScreenshotStore::shared().mainContext().fetchAll(), std::vector{&screenshot});
    EXPECT_TRUE(QFile::exists(screenshot.filePath()));
}

TEST_F(ScreenshotContextMenuTest, ConfirmedDeletionRemovesTheFileAndClosesItsEditor)
{
    Screenshot& screenshot = addScreenshot();
    // Copied now because the record is gone by the time the file is checked; its reference must
    // not be used after the confirming click.
    const QString picture = screenshot.filePath();
    LibraryService::setTrashed(screenshot, true);
    AppState::shared().setSelectedID(screenshot.id());
    ScreenshotContextMenu::populate(menu, screenshot, &window);

    choose(menu, QStringLiteral("Delete Permanently"));
    QMessageBox* box = window.findChild<QMessageBox*>();
    ASSERT_NE(box, nullptr);
    click(*box, QStringLiteral("Delete Permanently"));

    EXPECT_TRUE(ScreenshotStore::shared().mainContext().fetchAll().empty());
    EXPECT_FALSE(QFile::exists(picture));
    // The deleted record was the selected one, and clearing the selection is what closes its
    // editor.
    EXPECT_EQ(AppState::shared().selectedID(), std::nullopt);
}

TEST(PermanentDeletionTest, TheQuestionCountsTheScreenshots)
{
    EXPECT_EQ(PermanentDeletion::question(1), "Delete 1 screenshot permanently?");
    EXPECT_EQ(PermanentDeletion::question(2), "Delete 2 screenshots permanently?");
    EXPECT_EQ(PermanentDeletion::question(12), "Delete 12 screenshots permanently?");
}

TEST(PermanentDeletionTest, ConfirmingDeletesTheRecordsStillAliveThenCompletes)
{
    emptyTestLibrary();
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    Screenshot* kept = LibraryService::add(image);
    Screenshot* first = LibraryService::add(image);
    Screenshot* gone = LibraryService::add(image);
    int completions = 0;

    // Two records are handed over and one of them is deleted while the question is open. The text
    // still says 2, as it was counted when the box was made, yet confirming must cope with the
    // missing record, delete the other and run the completion once.
    QMessageBox* box = PermanentDeletion::confirm(nullptr, {first, gone}, [&] { ++completions; });
    LibraryService::deletePermanently(*gone);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(box->text(), "Delete 2 screenshots permanently?");
    click(*box, QStringLiteral("Delete Permanently"));

    // The record that was not handed over is the only one left.
    EXPECT_EQ(ScreenshotStore::shared().mainContext().fetchAll(), std::vector{kept});
    EXPECT_EQ(completions, 1);
    emptyTestLibrary();
}

TEST(PermanentDeletionTest, ReturnCancelsAndDeletesNothing)
{
    emptyTestLibrary();
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    Screenshot* screenshot = LibraryService::add(image);
    QWidget window;
    window.show();
    int completions = 0;

    QMessageBox* box = PermanentDeletion::confirm(&window, {screenshot}, [&] { ++completions; });
    QTest::keyClick(box, Qt::Key_Return);

    // Return presses the default button. Finding Cancel here shows that a hasty Return cannot
    // delete, and the completion stays uncalled.
    EXPECT_EQ(box->standardButton(box->clickedButton()), QMessageBox::Cancel);
    EXPECT_EQ(ScreenshotStore::shared().mainContext().fetchAll(), std::vector{screenshot});
    EXPECT_TRUE(QFile::exists(screenshot->filePath()));
    EXPECT_EQ(completions, 0);
    emptyTestLibrary();
}
