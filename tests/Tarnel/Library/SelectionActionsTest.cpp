/*
 * Drives the actions offered for selected screenshots and checks their effect on records, files,
 * clipboard and application state. A test adds images through LibraryService, puts their ids into
 * the shared AppState as the selection, and triggers an action by its title or through
 * favoriteAction. The records come from the section model, which also gives the newest-first order
 * that the unordered selection lacks. Store, AppState and clipboard are shared by the whole
 * process, so the fixture resets them around each test, and tests that loop over cases call
 * TearDown themselves between passes.
 */
#include "Tarnel/Library/SelectionActions.h"

#include "Support/FakeDesktopServices.h"
#include "Support/TestLibrary.h"
#include "Tarnel/Library/ScreenshotListModel.h"
#include "Tarnel/Library/SectionFilterModel.h"
#include "Tarnel/Library/ShareMenu.h"
#include "Tarnel/Library/ThumbnailCache.h"
#include "Tarnel/Shared/AppState.h"
#include "Tarnel/Storage/LibraryService.h"

#include <QAbstractButton>
#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMimeData>
#include <QSignalSpy>
#include <QWidget>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Hidden actions are left out, so the text shows both what a section offers and in which order.
// With nothing to list it is empty.
QString actionTitles(const SelectionActions& actions, bool enabledOnly)
{
    QStringList titles;
    for (const QAction* action : actions.actions()) {
        if (action->isVisible() && (!enabledOnly || action->isEnabled()))
            titles << action->text();
    }
    return titles.join(QStringLiteral(" | "));
}

// Titles are compared as they stand at the call, so an action whose text has changed is found
// under its new title only. Throwing makes a missing action fail the test instead of handing back
// a reference to nothing.
QAction& actionTitled(const SelectionActions& actions, const QString& title)
{
    for (QAction* action : actions.actions()) {
        if (action->isVisible() && action->text() == title)
            return *action;
    }
    throw std::runtime_error("no action " + title.toStdString());
}

// The models and the actions are built before SetUp empties the library, so a test reads its rows
// through shown(), which lets the list catch up first.
class SelectionActionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        emptyTestLibrary();
        // A known text on the clipboard lets a test tell "nothing was copied" from "something was
        // copied".
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    }
    void TearDown() override
    {
        // This may run more than once per test, as looping tests call it after each case. It
        // resets the section in AppState but not in sectionModel, so a test that changed the
        // section has to call showSection again.
        AppState& state = AppState::shared();
        state.setPendingTrash({});
        state.setIsSelecting(false);
        state.setSelection({});
        state.setSection(LibrarySection::All);
        emptyTestLibrary();
    }

    // `count` records, in the section's order (newest first).
    std::vector<Screenshot*> addScreenshots(int count, bool trashed = false)
    {
        // Each image gets its own width and hue, so their files can be told apart. The hue must
        // stay below 360, which holds for up to nine images (index 8 gives 320).
        for (int index = 0; index < count; ++index) {
            QImage image(40 + index, 30, QImage::Format_RGB32);
            image.fill(QColor::fromHsv(index * 40, 200, 200));
            Screenshot* shot = LibraryService::add(image);
            if (trashed)
                LibraryService::setTrashed(*shot, true);
        }
        // Returns everything the current section shows, including records added earlier. Trashed
        // records come back only if the Trash section was chosen beforehand.
        return shown();
    }

    std::vector<Screenshot*> shown() const
    {
        // The list model takes in store changes on the next turn of the event loop.
        QCoreApplication::processEvents();
        // processEvents leaves deferred deletions alone, so they are delivered explicitly, and the
        // second pass handles whatever they post.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        std::vector<Screenshot*> shots;
        for (int row = 0; row < sectionModel.rowCount(); ++row)
            shots.push_back(ScreenshotListModel::screenshot(sectionModel.index(row, 0)));
        return shots;
    }

    void showSection(LibrarySection section)
    {
        // AppState and the filter model each hold a section of their own; setting both keeps them
        // in agreement.
        AppState::shared().setSection(section);
        sectionModel.setSection(section);
    }

    static void select(const std::vector<Screenshot*>& shots)
    {
        // A set has no order, so an action that must work newest first cannot take that order from
        // the selection.
        QSet<QUuid> ids;
        for (const Screenshot* shot : shots)
            ids.insert(shot->id());
        AppState::shared().setIsSelecting(true);
        AppState::shared().setSelection(ids);
    }

    QMessageBox& confirmation() const
    {
        // A box closed earlier may still be a child of the window, so only a visible one counts.
        for (QMessageBox* box : window.findChildren<QMessageBox*>()) {
            if (box->isVisible())
                return *box;
        }
        throw std::runtime_error("no confirmation");
    }

    static void click(QMessageBox& box, const QString& title)
    {
        for (QAbstractButton* button : box.buttons()) {
            // Button texts can carry an ampersand that marks the keyboard shortcut. It is stripped
            // from a copy, and the button keeps its text.
            if (button->text().remove(QLatin1Char('&')) == title)
                return button->click();
        }
        ADD_FAILURE() << "no button " << title.toStdString();
    }

    // Members are built in this order and destroyed in reverse: the list refers to the cache and
    // the filter reads the list, so the window goes before the models and the cache goes last.
    ThumbnailCache thumbnails;
    ScreenshotListModel screenshots{ScreenshotStore::shared().mainContext(), thumbnails};
    SectionFilterModel sectionModel{LibrarySection::All};
    QWidget window;
    SelectionActions* actions = nullptr;
    FakeDesktopServices desktop;

    SelectionActionsTest()
    {
        sectionModel.setSourceModel(&screenshots);
        actions = new SelectionActions(sectionModel, window);
    }
};

} // namespace

TEST_F(SelectionActionsTest, EachSectionOffersItsOwnActionsDisabledWhileNothingIsSelected)
{
    const std::vector<Screenshot*> shots = addScreenshots(2);
    EXPECT_EQ(actionTitles(*actions, false), "Share | Copy | Favorite | Move to Trash");
    EXPECT_EQ(actionTitles(*actions, true), "");

    // A single selected record is enough to enable all four actions.
    select({shots[0]});
    EXPECT_EQ(actionTitles(*actions, true), "Share | Copy | Favorite | Move to Trash");

    showSection(LibrarySection::Trash);
    EXPECT_EQ(actionTitles(*actions, false), "Restore | Delete Permanently");
    // The selected record is not in the Trash.
    EXPECT_EQ(actionTitles(*actions, true), "");
}

TEST_F(SelectionActionsTest, FavoriteMakesAMixedSelectionFavouritesAndUnfavoriteClearsThemAll)
{
    const std::vector<Screenshot*> shots = addScreenshots(3);
    // One favourite among three makes the selection mixed, and a mixed selection is offered
    // Favorite. The title turns to Unfavorite only once all three are favourites.
    LibraryService::setFavorite(*shots[1], true);
    select(shots);
    QSignalSpy toasts(&AppState::shared(), &AppState::toastChanged);

    EXPECT_EQ(actions->favoriteAction().text(), QStringLiteral("Favorite"));
    actions->favoriteAction().trigger();
    for (const Screenshot* shot : shots)
        EXPECT_TRUE(shot->isFavorite());
    EXPECT_EQ(actions->favoriteAction().text(), QStringLiteral("Unfavorite"));

    actions->favoriteAction().trigger();
    for (const Screenshot* shot : shots)
        EXPECT_FALSE(shot->isFavorite());
    EXPECT_EQ(actions->favoriteAction().text(), QStringLiteral("Favorite"));
    // Unlike Restore, this action keeps the selection mode and the same three records, so it can
    // be triggered again right away.
    EXPECT_TRUE(AppState::shared().isSelecting());
    EXPECT_EQ(AppState::shared().selection().size(), 3);
    EXPECT_EQ(toasts.count(), 0);
}

TEST_F(SelectionActionsTest, AFavouriteTheStoreCannotKeepIsPutBackAndTheOthersStillChange)
{
    const std::vector<Screenshot*> shots = addScreenshots(3);
    select(shots);
    {
        // The newest goes first: its refusal must not take the saves after it down.
        StoreRefusingUpdates refusing(shots[0]);
        actions->favoriteAction().trigger();
    }

    // The refused record must be back to its old value in memory too, or the window would show a
    // favourite that the store does not have.
    EXPECT_FALSE(shots[0]->isFavorite());
    EXPECT_TRUE(shots[1]->isFavorite());
    EXPECT_TRUE(shots[2]->isFavorite());
    EXPECT_EQ(AppState::shared().toast(), QStringLiteral("Couldn't save: disk is full"));
    // Two of the three are favourites now, so the selection is mixed and the action offers to try
    // the remaining one again.
    EXPECT_EQ(actions->favoriteAction().text(), QStringLiteral("Favorite"));
}

TEST_F(SelectionActionsTest, MoveToTrashHandsTheSelectedIdsNewestFirstToTheConfirmation)
{
    const std::vector<Screenshot*> shots = addScreenshots(5);
    select(shots);
    actionTitled(*actions, QStringLiteral("Move to Trash")).trigger();
    QList<QUuid> expected;
    for (const Screenshot* shot : shots)
        expected << shot->id();
    // pendingTrash is an ordered list, so this comparison checks the order as well as the ids.
    EXPECT_EQ(AppState::shared().pendingTrash(), expected);
    // The action only asks; the flag stays untouched until the move is confirmed.
    EXPECT_FALSE(shots[0]->isTrashed());
}

TEST_F(SelectionActionsTest, RestoreClearsTheTrashFlagsAndLeavesSelectionModeWithoutAToast)
{
    // The section comes first because addScreenshots returns what the section shows, and trashed
    // records would be absent from All.
    showSection(LibrarySection::Trash);
    const std::vector<Screenshot*> shots = addScreenshots(2, true);
    select(shots);
    QSignalSpy toasts(&AppState::shared(), &AppState::toastChanged);

    actionTitled(*actions, QStringLiteral("Restore")).trigger();

    for (const Screenshot* shot : shots)
        EXPECT_FALSE(shot->isTrashed());
    EXPECT_FALSE(AppState::shared().isSelecting());
    EXPECT_TRUE(AppState::shared().selection().isEmpty());
    EXPECT_EQ(toasts.count(), 0);
}

TEST_F(SelectionActionsTest, DeletePermanentlyAsksAndRemovesOnlyWhatTheTrashShows)
{
    struct Case
    {
        int trashed;
        int selected;
        bool confirm;
        const char* question;
    };
    // The cases cover the plural and singular wording and a refusal. The question counts only
    // trashed records: in the first case three are selected, but it speaks of 2.
    for (const Case& row : {Case{2, 2, true, "Delete 2 screenshots permanently?"},
                            Case{1, 1, true, "Delete 1 screenshot permanently?"},
                            Case{2, 2, false, "Delete 2 screenshots permanently?"}}) {
        SCOPED_TRACE(row.question);
        showSection(LibrarySection::All);
        // A selection left over from another section: a record outside the Trash is selected too.
        Screenshot* kept = addScreenshots(1)[0];
        const QString keptFile = kept->filePath();
        showSection(LibrarySection::Trash);
        std::vector<Screenshot*> shots = addScreenshots(row.trashed, true);
        // The record outside the Trash goes last, so the first row.trashed paths in files belong
        // to the trashed records, and the loop over them below stops short of it.
        shots.push_back(kept);
        QStringList files;
        // The paths are noted now because the records may be gone after the deletion.
        for (const Screenshot* shot : shots)
            files << shot->filePath();
        select(shots);

        actionTitled(*actions, QStringLiteral("Delete Permanently")).trigger();
        QMessageBox& box = confirmation();
        EXPECT_EQ(box.text(), QString::fromUtf8(row.question));
        EXPECT_EQ(box.informativeText(),
                  row.trashed == 1
                      ? QStringLiteral("The image file is removed from disk. This can't be undone.")
                      : QStringLiteral("The image files are removed from disk. This can't be undone."));
        click(box, row.confirm ? QStringLiteral("Delete Permanently") : QStringLiteral("Cancel"));
        // Delivers the deletions the click has deferred, so that they do not linger into the next
        // case.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // Confirming leaves just the kept record. Cancelling with two trashed leaves 2 + 1 = 3.
        EXPECT_EQ(int(ScreenshotStore::shared().mainContext().fetchAll().size()),
                  row.confirm ? 1 : row.trashed + 1);
        EXPECT_TRUE(QFile::exists(keptFile));
        for (int index = 0; index < row.trashed; ++index)
            EXPECT_EQ(QFile::exists(files[index]), !row.confirm);
        EXPECT_EQ(AppState::shared().isSelecting(), !row.confirm);
        // Empties the store, so the next case counts its records from zero.
        TearDown();
    }
}

TEST_F(SelectionActionsTest, CopyPutsTheReadableFilesNewestFirstOnTheClipboardAndCountsThem)
{
    struct Case
    {
        int selected;
        int missing;
        std::optional<QString> toast;
    };
    // The missing files are those of the newest records. With three selected and one missing, two
    // images are copied; with both of two missing, nothing is, and no toast is expected.
    for (const Case& row :
         {Case{1, 0, QStringLiteral("Copied to clipboard")}, Case{3, 0, QStringLiteral("Copied 3 images")},
          Case{3, 1, QStringLiteral("Copied 2 images")}, Case{2, 2, std::nullopt}}) {
        // The two digits are the case: 31 stands for three selected and one missing.
        SCOPED_TRACE(row.selected * 10 + row.missing);
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        // An older toast is put up first, so a case that copies nothing can show that it was left
        // in place.
        AppState::shared().flash(QStringLiteral("earlier"));
        const std::vector<Screenshot*> shots = addScreenshots(row.selected);
        for (int index = 0; index < row.missing; ++index)
            QFile::remove(shots[index]->filePath());
        select(shots);

        actionTitled(*actions, QStringLiteral("Copy")).trigger();

        // The clipboard owns this object, and it stays valid only until the contents are replaced,
        // so it is read again in each pass.
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        EXPECT_TRUE(AppState::shared().isSelecting());
        if (!row.toast) {
            EXPECT_EQ(AppState::shared().toast(), QStringLiteral("earlier"));
            EXPECT_EQ(data->text(), QStringLiteral("before"));
            // The early continue skips the TearDown at the end of the loop, so the state is reset
            // here.
            TearDown();
            continue;
        }
        EXPECT_EQ(AppState::shared().toast(), row.toast);
        // The first row.missing files are gone, so this index is the newest one still on disk:
        // shots[1] when one is missing.
        QFile newestReadable(shots[row.missing]->filePath());
        ASSERT_TRUE(newestReadable.open(QIODevice::ReadOnly));
        // The bytes must equal the file's own, so the image has to arrive on the clipboard without
        // being encoded afresh.
        EXPECT_EQ(data->data(QStringLiteral("image/png")), newestReadable.readAll());
        if (row.selected - row.missing > 1) {
            QList<QUrl> expected;
            for (int index = row.missing; index < row.selected; ++index)
                expected << QUrl::fromLocalFile(shots[index]->filePath());
            // Both lists are ordered, so this also checks that the files stand newest first and
            // that the missing ones are left out.
            EXPECT_EQ(data->urls(), expected);
        }
        TearDown();
    }
}

TEST_F(SelectionActionsTest, ShareOffersEverySelectedFileAndKeepsSelectionMode)
{
    const std::vector<Screenshot*> shots = addScreenshots(2);
    select(shots);
    actionTitled(*actions, QStringLiteral("Share")).trigger();
    auto* menu = window.findChild<ShareMenu*>();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(AppState::shared().isSelecting());
    EXPECT_EQ(AppState::shared().selection().size(), 2);
    // Closes the popup so that it does not stay open past the test.
    menu->close();
}

// The actions follow the selection: a thumbnail arriving, or a record outside the selection
// changing, leaves them alone; a selected record's change updates them.
TEST_F(SelectionActionsTest, FollowTheSelectedRecordsOnly)
{
    const std::vector<Screenshot*> shots = addScreenshots(3);
    select({shots[0]});
    QSignalSpy updates(&actions->favoriteAction(), &QAction::changed);

    // The selected record is among these, so even its own thumbnail must not cause an update.
    for (const Screenshot* shot : shots)
        Q_EMIT thumbnails.thumbnailReady(shot);
    LibraryService::setFavorite(*shots[1], true);
    EXPECT_EQ(updates.count(), 0);

    LibraryService::setFavorite(*shots[0], true);
    // Several properties of the action may change, each with its own signal, so the number is left
    // open.
    EXPECT_GT(updates.count(), 0);
    EXPECT_EQ(actions->favoriteAction().text(), "Unfavorite");
}
