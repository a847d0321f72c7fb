/*
 * Exercises the library grid as a whole: title, subtitle, toolbar actions, search, selection,
 * empty states, layout and repainting. Records go into a test store, reach the grid through the
 * list model and the section filter, and the tests steer it through the shared AppState, its
 * actions and its search field. Added records arrive by way of the event loop, so settle() has to
 * run before the grid is asked about them. Tests about screen updates read the window's backing
 * store instead of a grab. The last test works on the shared store, because it deletes real files.
 */
#include "Tarnel/Library/LibraryGridView.h"

#include "Support/CaptureHotkeys.h"
#include "Support/TestLibrary.h"
#include "Tarnel/Library/CaptureInvitation.h"
#include "Tarnel/Library/CardGrid.h"
#include "Tarnel/Library/LibraryCard.h"
#include "Tarnel/Library/LibraryTestStore.h"
#include "Tarnel/Library/ScreenshotListModel.h"
#include "Tarnel/Library/SectionFilterModel.h"
#include "Tarnel/Shared/AppState.h"
#include "Tarnel/Shared/ContentUnavailableView.h"
#include "Tarnel/Storage/LibraryService.h"

#include <QAction>
#include <QBackingStore>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// AppState is one object for the whole process; a section or selection left behind would change
// what the next test's grid shows.
void resetState()
{
    AppState& state = AppState::shared();
    state.setSection(LibrarySection::All);
    state.setIsSelecting(false);
    state.setSelection({});
    state.setSelectedID(std::nullopt);
}

// Looks among hidden actions too and returns null if no text matches. The text of Select All
// alternates, so a title finds it only while that title stands.
QAction* action(const LibraryGridView& grid, const QString& title)
{
    for (QAction* candidate : grid.toolbarActions()) {
        if (candidate->text() == title)
            return candidate;
    }
    return nullptr;
}

// Asks the actions themselves, so it works for a grid that was never shown; the order is the
// toolbar's.
QStringList visibleActions(const LibraryGridView& grid)
{
    QStringList titles;
    for (const QAction* candidate : grid.toolbarActions()) {
        if (candidate->isVisible())
            titles << candidate->text();
    }
    return titles;
}

// Lets the list model take in records added or deleted since the last turn of the event loop.
void settle()
{
    // The second turn picks up work that was posted during the first.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

class LibraryGridViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetState();
        // Without its source the section filter stays empty, and each grid would show an empty
        // state.
        section.setSourceModel(&list);
    }
    void TearDown() override { resetState(); }

    // The grid is not shown, which is enough for tests of state and texts. Captures it asks for
    // end up in `started`. It refers to members of the fixture, so it must be gone before they
    // are; the tests hold it in a local variable.
    std::unique_ptr<LibraryGridView> makeGrid()
    {
        return std::make_unique<LibraryGridView>(
            section, library.thumbnails, [this](CaptureMode mode) { started.push_back(mode); },
            capture.hotkeys);
    }

    // A grid of 1000 × 700 on the screen, painted.
    std::unique_ptr<LibraryGridView> shownGrid()
    {
        auto grid = makeGrid();
        grid->resize(1000, 700);
        grid->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
        return grid;
    }

    // The pixel the window shows at that point of the cards' viewport, read from its backing store:
    // a grab would paint everything again.
    static QRgb onScreen(LibraryGridView& grid, QPoint inViewport)
    {
        // The cast holds for a raster backing store, whose paint device is a QImage. The grid must
        // be the top-level window, as the point is mapped to the grid's coordinates.
        const QImage& shown = *static_cast<QImage*>(grid.backingStore()->paintDevice());
        return shown.pixel(grid.cards().viewport()->mapTo(&grid, inViewport));
    }

    // `count` records a minute apart from `newest` backwards, `width` pixels wide.
    std::vector<Screenshot*> addRecords(int count, qint64 width = 1440, Screenshot::Fields fields = {})
    {
        std::vector<Screenshot*> records;
        // The given fields are the template; id, date and size are overwritten. Each record is 60
        // seconds older than the one before, so with the newest first, records[0] is the card in
        // row 0.
        for (int i = 0; i < count; ++i) {
            Screenshot::Fields made = fields;
            made.id = QUuid::createUuid();
            made.createdAt = newest.addSecs(-60 * i);
            made.originalWidth = width;
            made.originalHeight = 900;
            records.push_back(library.add(made));
        }
        // On return the models already know the records.
        settle();
        return records;
    }

    static QSet<QUuid> idsOf(const std::vector<Screenshot*>& records)
    {
        QSet<QUuid> ids;
        for (const Screenshot* record : records)
            ids.insert(record->id());
        return ids;
    }

    // An hour ago: recent enough for "Last 7 Days", and not in the future.
    QDateTime newest = QDateTime::currentDateTimeUtc().addSecs(-3600);
    // The models below refer to the store and its thumbnails, so it has to be declared before them
    // and destroyed after them.
    LibraryTestStore library;
    ScreenshotListModel list{library.context(), library.thumbnails};
    SectionFilterModel section;
    std::vector<CaptureMode> started;
    CaptureHotkeys capture;
};

} // namespace

// The pixels that differ from the first one, the background of an empty view.
int drawnPixels(const QImage& image)
{
    // Counts by adding each comparison as 0 or 1. The corner pixel can stand for the background
    // because the cards keep a padding around them.
    int drawn = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            drawn += image.pixel(x, y) != image.pixel(0, 0);
    }
    return drawn;
}

// Records arrive batch after batch while a large library is read, and the event loop is never idle
// in between: the cards are painted each time, not only once the last batch is in.
TEST_F(LibraryGridViewTest, CardsArePaintedWhileMoreRecordsArrive)
{
    addRecords(8);
    const auto grid = makeGrid();
    grid->resize(900, 700);
    grid->show();
    settle();
    QWidget* cards = grid->findChild<CardGrid*>()->viewport();
    // Proves that the first eight cards are painted, so that the same check further down can fail
    // for one reason only.
    ASSERT_GT(drawnPixels(cards->grab().toImage()), 1000);

    for (int i = 0; i < 8; ++i)
        library.add({.createdAt = newest.addSecs(-3600 - 60 * i)});
    // The list takes them in; nothing else of the event loop runs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    // 8 + 8: the queued calls have reached the model, while timers, such as the view's delayed
    // layout, have had no turn yet.
    ASSERT_EQ(list.rowCount(), 16);

    // The grab therefore has to paint cards right after the insertion, without waiting for a quiet
    // moment.
    EXPECT_GT(drawnPixels(cards->grab().toImage()), 1000);
}

TEST_F(LibraryGridViewTest, SubtitleCountsTheSectionOrTheSelection)
{
    struct Row
    {
        int records;
        bool selecting;
        int selected;
        const char* subtitle;
    };
    const Row rows[] = {
        {0, false, 0, ""},
        {1, false, 0, "1 screenshot"},
        {12, false, 0, "12 screenshots"},
        {12, true, 0, "Select screenshots"},
        {12, true, 3, "3 selected"},
    };
    // Each row gets a store and models of its own, so the counts start from zero and the fixture's
    // library plays no part.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.subtitle);
        LibraryTestStore own;
        ScreenshotListModel ownList{own.context(), own.thumbnails};
        SectionFilterModel ownSection;
        ownSection.setSourceModel(&ownList);
        std::vector<Screenshot*> records;
        for (int i = 0; i < row.records; ++i)
            records.push_back(own.add({.createdAt = newest.addSecs(-i)}));
        settle();
        LibraryGridView grid(ownSection, own.thumbnails);

        AppState::shared().setIsSelecting(row.selecting);
        // The braces build a vector from two iterators, the first `selected` records; with 0 it is
        // empty, and so is the selection.
        AppState::shared().setSelection(idsOf({records.begin(), records.begin() + row.selected}));

        EXPECT_EQ(grid.title(), QStringLiteral("All Screenshots"));
        EXPECT_EQ(grid.subtitle().toStdString(), row.subtitle);
        // Done at the end of each round, so the next row's grid starts without selection mode.
        resetState();
    }
}

TEST_F(LibraryGridViewTest, EachEmptySectionShowsItsEmptyStateAndNoButtons)
{
    // Only an old screenshot: "Last 7 Days" is empty too.
    library.add({.createdAt = newest.addDays(-30)});
    settle();
    const auto grid = makeGrid();

    // The one record is 30 days old, so this section is empty although the library is not.
    AppState::shared().setSection(LibrarySection::Recent);
    EXPECT_EQ(grid->title(), QStringLiteral("Last 7 Days"));
    EXPECT_NE(qobject_cast<CaptureInvitation*>(grid->content()), nullptr);
    EXPECT_TRUE(visibleActions(*grid).isEmpty());

    AppState::shared().setSection(LibrarySection::Favorites);
    auto* favorites = qobject_cast<ContentUnavailableView*>(grid->content());
    ASSERT_NE(favorites, nullptr);
    EXPECT_EQ(favorites->title(), QStringLiteral("No favorites yet"));
    EXPECT_EQ(favorites->description(), QStringLiteral("Star a screenshot in the editor to keep it here."));
    EXPECT_TRUE(visibleActions(*grid).isEmpty());

    AppState::shared().setSection(LibrarySection::Trash);
    auto* trash = qobject_cast<ContentUnavailableView*>(grid->content());
    ASSERT_NE(trash, nullptr);
    EXPECT_EQ(trash->title(), QStringLiteral("Trash is empty"));
    EXPECT_EQ(trash->description(),
              QStringLiteral("Screenshots you delete show up here until you empty the trash."));
    EXPECT_TRUE(visibleActions(*grid).isEmpty());
    // The search changes nothing about an empty section.
    grid->searchField()->setText(QStringLiteral("zzz"));
    // The same object, not just an equal one: the page was not rebuilt and no "No Results" page
    // took its place.
    EXPECT_EQ(grid->content(), trash);
}

// Pictures already in the folder are on their way: the library is not offered as empty meanwhile,
// and the first of them replace the notice as soon as they are in.
TEST_F(LibraryGridViewTest, WhileThePictureFolderIsAdoptedTheLibraryDoesNotInviteAFirstScreenshot)
{
    const auto grid = makeGrid();
    // Clears the flag even if the ASSERT below leaves the test early.
    const auto adopting = qScopeGuard([] { AppState::shared().setIsAdopting(false); });

    AppState::shared().setIsAdopting(true);
    auto* notice = qobject_cast<ContentUnavailableView*>(grid->content());
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->title(), QStringLiteral("Adding your screenshots"));
    addRecords(2);
    // Adoption is still running here: the first records are enough to bring the cards.
    EXPECT_EQ(grid->content(), &grid->cards());

    // The end of adoption must not disturb cards that are already there.
    AppState::shared().setIsAdopting(false);
    EXPECT_EQ(grid->content(), &grid->cards());
}

TEST_F(LibraryGridViewTest, ASectionWithRecordsOffersSelectAndTheTrashAlsoEmptyTrash)
{
    // One record in the trash and one outside it, so that both sections visited here have
    // something to show.
    addRecords(1, 1440, {.isTrashed = true});
    addRecords(1);
    const auto grid = makeGrid();

    EXPECT_EQ(grid->content(), &grid->cards());
    EXPECT_EQ(visibleActions(*grid), QStringList{QStringLiteral("Select")});
    EXPECT_EQ(action(*grid, QStringLiteral("Select"))->toolTip(),
              QStringLiteral("Select several screenshots to share, copy or delete"));
    AppState::shared().setSection(LibrarySection::Trash);
    EXPECT_EQ(visibleActions(*grid), (QStringList{QStringLiteral("Select"), QStringLiteral("Empty Trash")}));
    // Selection mode swaps the whole set of buttons: Empty Trash disappears too, not just Select.
    action(*grid, QStringLiteral("Select"))->trigger();
    EXPECT_TRUE(AppState::shared().isSelecting());
    EXPECT_EQ(visibleActions(*grid), (QStringList{QStringLiteral("Select All"), QStringLiteral("Done")}));
}

TEST_F(LibraryGridViewTest, ASearchWithoutResultsNamesTheTextAndKeepsTheCount)
{
    addRecords(3);
    const auto grid = makeGrid();

    // A leading space and a tag: the title must repeat the text as typed, neither trimmed nor read
    // as markup.
    grid->searchField()->setText(QStringLiteral(" zzz<b>"));

    auto* noResults = qobject_cast<ContentUnavailableView*>(grid->content());
    ASSERT_NE(noResults, nullptr);
    EXPECT_EQ(noResults->title(), QStringLiteral("No Results for “ zzz<b>”"));
    EXPECT_EQ(noResults->description(), QStringLiteral("Check the spelling or try a new search."));
    // The subtitle counts the section, not the matches: three records, none of them found.
    EXPECT_EQ(grid->subtitle(), QStringLiteral("3 screenshots"));
    EXPECT_EQ(visibleActions(*grid), QStringList{QStringLiteral("Select")});
    grid->searchField()->clear();
    EXPECT_EQ(grid->content(), &grid->cards());
    EXPECT_EQ(grid->cards().model()->rowCount(), 3);
}

TEST_F(LibraryGridViewTest, SearchFieldTakesNoDropsAndSaysSearch)
{
    const auto grid = makeGrid();
    EXPECT_EQ(grid->searchField()->placeholderText(), QStringLiteral("Search"));
    EXPECT_TRUE(grid->searchField()->isClearButtonEnabled());
    // A QLineEdit accepts dropped text by default, so this holds only because the field turns it
    // off.
    EXPECT_FALSE(grid->searchField()->acceptDrops());
}

TEST_F(LibraryGridViewTest, SelectAllAndDeselectAllUnderASearch)
{
    // The two widths are what the search tells apart: "1440" finds the first pair and hides the
    // second.
    const std::vector<Screenshot*> wide = addRecords(2, 1440);
    const std::vector<Screenshot*> narrow = addRecords(2, 800);
    const auto grid = makeGrid();
    AppState& state = AppState::shared();
    state.setIsSelecting(true);
    // Kept as a pointer because the text changes to "Deselect All" and back, and a search by title
    // would then fail.
    QAction* selectAll = action(*grid, QStringLiteral("Select All"));
    ASSERT_NE(selectAll, nullptr);
    EXPECT_EQ(selectAll->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_A));
    EXPECT_EQ(action(*grid, QStringLiteral("Done"))->shortcut(), QKeySequence(Qt::Key_Escape));

    struct Row
    {
        const char* query;
        QSet<QUuid> before;
        QSet<QUuid> after;
        const char* titleAfter;
    };
    const Row rows[] = {
        // Select All takes exactly the visible records and drops hidden ones selected before.
        {"1440", idsOf({narrow[0]}), idsOf(wide), "Deselect All"},
        // Deselect All empties everything, the hidden ids too.
        {"1440", idsOf({wide[0], wide[1], narrow[0]}), {}, "Select All"},
        // A search that shows nothing: Select All empties the selection.
        {"zzz", idsOf({narrow[0]}), {}, "Select All"},
        {"", idsOf({wide[0]}), idsOf({wide[0], wide[1], narrow[0], narrow[1]}), "Deselect All"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.query);
        grid->searchField()->setText(QString::fromUtf8(row.query));
        // Set after the search text, so the row starts from exactly these ids, hidden ones
        // included.
        state.setSelection(row.before);

        // What this does depends on the visible records. In the first row neither wide one is
        // selected, so both are taken; in the second both already are, so everything is cleared.
        selectAll->trigger();

        EXPECT_EQ(state.selection(), row.after);
        EXPECT_EQ(selectAll->text().toStdString(), row.titleAfter);
    }
    // The key alternates.
    selectAll->trigger();
    // The last row left all four selected, so one more trigger empties the selection.
    EXPECT_TRUE(state.selection().isEmpty());
    action(*grid, QStringLiteral("Done"))->trigger();
    EXPECT_FALSE(state.isSelecting());
}

TEST_F(LibraryGridViewTest, CardClicksToggleInSelectionModeAndOpenOtherwise)
{
    const std::vector<Screenshot*> records = addRecords(2);
    const auto grid = makeGrid();
    AppState& state = AppState::shared();
    // Row 0 holds the newest record, which is records[0].
    const QModelIndex first = grid->cards().model()->index(0, 0);

    // Emitting the signal directly replaces a mouse click, so the grid needs neither a window nor
    // a layout.
    Q_EMIT grid->cards().clicked(first);
    EXPECT_EQ(state.selectedID(), records[0]->id());

    // Clears the opened record, so that the last check can show that clicks in selection mode open
    // nothing.
    state.setSelectedID(std::nullopt);
    state.setIsSelecting(true);
    Q_EMIT grid->cards().clicked(first);
    EXPECT_EQ(state.selection(), idsOf({records[0]}));
    EXPECT_EQ(grid->subtitle(), QStringLiteral("1 selected"));
    Q_EMIT grid->cards().clicked(first);
    EXPECT_TRUE(state.selection().isEmpty());
    EXPECT_EQ(state.selectedID(), std::nullopt);
}

TEST_F(LibraryGridViewTest, ARecordLeavingTheSectionLeavesTheSelectionOneHiddenBySearchStays)
{
    const std::vector<Screenshot*> wide = addRecords(2, 1440);
    const std::vector<Screenshot*> narrow = addRecords(1, 800);
    const auto grid = makeGrid();
    AppState& state = AppState::shared();
    state.setIsSelecting(true);
    state.setSelection(idsOf({wide[0], wide[1], narrow[0]}));
    // Hides narrow[0] from view, but the record still belongs to the section.
    grid->searchField()->setText(QStringLiteral("1440"));

    // Trashing takes the record out of All. The selection is checked without a turn of the event
    // loop, so it has to follow at once.
    wide[1]->setIsTrashed(true);

    // Three were selected; the trashed one drops out and the hidden one stays, which leaves two.
    EXPECT_EQ(state.selection(), idsOf({wide[0], narrow[0]}));
    EXPECT_EQ(grid->subtitle(), QStringLiteral("2 selected"));
    EXPECT_TRUE(state.isSelecting());
}

TEST_F(LibraryGridViewTest, AnySectionChangeLeavesSelectionModeEvenWithoutAGrid)
{
    const std::vector<Screenshot*> records = addRecords(1);
    AppState& state = AppState::shared();
    {
        const auto grid = makeGrid();
        state.setIsSelecting(true);
        state.setSelection(idsOf(records));
        // Opening the record from its menu replaces the grid by the editor.
        state.setSelectedID(records[0]->id());
    }

    // No grid exists at this moment that could notice the change of section.
    state.setSection(LibrarySection::Trash);
    state.setSelectedID(std::nullopt);
    const auto trashGrid = makeGrid();

    EXPECT_FALSE(state.isSelecting());
    EXPECT_TRUE(state.selection().isEmpty());
    EXPECT_EQ(trashGrid->title(), QStringLiteral("Trash"));
    // The stale selection has been dropped, and the record was not moved along with the view.
    EXPECT_FALSE(records[0]->isTrashed());
}

TEST_F(LibraryGridViewTest, SwitchingBetweenSectionsWithTheSameRecordsStillLeavesSelectionMode)
{
    const std::vector<Screenshot*> records = addRecords(1);
    const auto grid = makeGrid();
    AppState& state = AppState::shared();
    state.setIsSelecting(true);
    state.setSelection(idsOf(records));

    // The record is an hour old and belongs to both sections, so the rows stay the same; the
    // change of section itself has to end the mode.
    state.setSection(LibrarySection::Recent);

    EXPECT_FALSE(state.isSelecting());
    EXPECT_TRUE(state.selection().isEmpty());
}

TEST_F(LibraryGridViewTest, ANewGridPrunesTheSelectionToItsSection)
{
    const std::vector<Screenshot*> kept = addRecords(1);
    const std::vector<Screenshot*> trashed = addRecords(1, 1440, {.isTrashed = true});
    AppState& state = AppState::shared();
    state.setIsSelecting(true);
    state.setSelection(idsOf({kept[0], trashed[0]}));

    // The selection was set before this grid existed, so pruning has to happen as the grid is
    // made, not just on later changes.
    const auto grid = makeGrid();

    EXPECT_EQ(state.selection(), idsOf(kept));
    // Pruning shortens the selection but does not end the mode.
    EXPECT_TRUE(state.isSelecting());
}

TEST_F(LibraryGridViewTest, SelectionModeStaysOverAnEmptiedSection)
{
    const std::vector<Screenshot*> records = addRecords(1);
    const auto grid = makeGrid();
    AppState::shared().setIsSelecting(true);

    records[0]->setIsTrashed(true);

    EXPECT_NE(qobject_cast<CaptureInvitation*>(grid->content()), nullptr);
    // Done has to stay within reach, or an emptied section would offer no button to leave the
    // mode.
    EXPECT_EQ(visibleActions(*grid), (QStringList{QStringLiteral("Select All"), QStringLiteral("Done")}));
}

TEST_F(LibraryGridViewTest, CaptureInvitationButtonsAskForTheirCaptureAndNameTheFolder)
{
    const auto grid = makeGrid();
    auto* invitation = qobject_cast<CaptureInvitation*>(grid->content());
    ASSERT_NE(invitation, nullptr);

    QStringList texts;
    for (const QLabel* label : invitation->findChildren<QLabel*>())
        texts << label->text();
    // findChildren() follows the order of the children, so the clicks arrive as Area, Window, Full
    // Screen, the order expected below.
    for (QPushButton* button : invitation->findChildren<QPushButton*>()) {
        EXPECT_EQ(button->size(), CaptureInvitation::buttonSize);
        button->click();
    }

    EXPECT_EQ(started, (std::vector{CaptureMode::Area, CaptureMode::Window, CaptureMode::FullScreen}));
    for (const char* text :
         {"Take your first screenshot", "Area", "Window", "Full Screen", "Ctrl+Shift+2", "Ctrl+Alt+Shift+2",
          "Ctrl+Shift+1", "Every capture is saved to ~/Pictures/Quillory and opens here for editing."})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(text)))
            << text << " in " << texts.join(u'|').toStdString();
}

// What the desktop binds now, also after the user changed it there; nothing where nothing is bound.
TEST_F(LibraryGridViewTest, CaptureInvitationFollowsTheKeysTheDesktopBinds)
{
    const auto grid = makeGrid();
    // Both changes come after the grid was built, so the invitation has to renew its labels by
    // itself: one key is replaced, the other removed, the third left alone.
    capture.keys->chooseTrigger(1, QStringLiteral("Ctrl+@"));
    capture.keys->chooseTrigger(2, QString());

    QStringList texts;
    // Read after the changes, from whatever page the grid shows now.
    for (const QLabel* label : grid->content()->findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Ctrl+@")));
    EXPECT_FALSE(texts.contains(QStringLiteral("Ctrl+Shift+2")));
    EXPECT_FALSE(texts.contains(QStringLiteral("Ctrl+Alt+Shift+2")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Ctrl+Shift+1")));
}

TEST_F(LibraryGridViewTest, CardsReflowWithTheWidthAndStayInPlace)
{
    // Nine are enough for a full row and the start of the next at every width tried: 1600 gives at
    // most (1600 − 40 + 16) / 236 = 6.7, so 6 columns.
    addRecords(9);
    const auto grid = makeGrid();
    CardGrid& cards = grid->cards();
    EXPECT_EQ(cards.movement(), QListView::Static);
    EXPECT_EQ(cards.dragDropMode(), QAbstractItemView::DragOnly);
    EXPECT_EQ(cards.selectionMode(), QAbstractItemView::NoSelection);

    for (const int width : {500, 1000, 1600}) {
        SCOPED_TRACE(width);
        grid->resize(width, 700);
        grid->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
        // Lays the cards out now; the view would otherwise put it off to a later turn of the event
        // loop.
        cards.doItemsLayout();
        const GridMetrics metrics = cards.metrics();
        // The scroll bar's room is taken off by its size hint, so the columns do not depend on
        // whether the bar is showing.
        const int available = width - cards.verticalScrollBar()->sizeHint().width();
        EXPECT_EQ(metrics, GridMetrics::forWidth(available));
        const QRect first = cards.visualRect(cards.model()->index(0, 0));
        const QRect lastOfRow = cards.visualRect(cards.model()->index(metrics.columns - 1, 0));
        const QRect nextRow = cards.visualRect(cards.model()->index(metrics.columns, 0));
        EXPECT_EQ(first.width(), metrics.cardWidth);
        EXPECT_EQ(cards.viewport()->mapTo(grid.get(), first.topLeft()),
                  QPoint(metrics.leftInset, GridMetrics::padding));
        EXPECT_EQ(lastOfRow.top(), first.top());
        // From one card to the next it is a card's width plus the spacing, so the last of n
        // columns lies n − 1 such steps to the right.
        EXPECT_EQ(lastOfRow.left() - first.left(),
                  (metrics.columns - 1) * (metrics.cardWidth + GridMetrics::cardSpacing));
        EXPECT_EQ(nextRow.left(), first.left());
        // QRect::bottom() is the last row of pixels inside the card, hence the − 1 to get the bare
        // gap.
        EXPECT_EQ(nextRow.top() - first.bottom() - 1, GridMetrics::rowSpacing);
    }
}

// Thumbnails decoded after their cards were first painted reach the window's own pixels (read from
// its backing store: a grab would paint everything anew), and the cards' lines of text stay there.
TEST_F(LibraryGridViewTest, ThumbnailsArrivingAfterThePaintShowOnScreenUnderTheirCards)
{
    addRecords(6, 1440, {.thumbnailData = jpegOf(QSize(320, 200), Qt::red)});
    const auto grid = shownGrid();
    CardGrid& cards = grid->cards();
    const auto shown = [&](QPoint inViewport) { return onScreen(*grid, inViewport); };
    for (int row = 0; row < cards.model()->rowCount(); ++row) {
        SCOPED_TRACE(row);
        const QRect card = cards.visualRect(cards.model()->index(row, 0));
        const QRectF box = LibraryCard::thumbnailBox(card);
        // Decoding ends at its own pace, so each card gets its own wait for a clearly red centre.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            const QRgb centre = shown(box.center().toPoint());
            return qRed(centre) > 200 && qGreen(centre) < 60 && qBlue(centre) < 60;
        }));
        int darkPixels = 0;
        // Starts below the box because the thumbnail would count as dark: qGray of pure red is 255
        // × 11 / 32 = 87, under the limit of 128.
        for (int y = int(box.bottom()) + 1; y <= card.bottom(); ++y) {
            for (int x = card.left(); x <= card.right(); ++x)
                darkPixels += qGray(shown(QPoint(x, y))) < 128;
        }
        // Fails if the repaint for the thumbnail wiped out the text lines underneath.
        EXPECT_GT(darkPixels, 50);
    }
}

TEST_F(LibraryGridViewTest, TheHoverRingLeavesNothingBehindWhenThePointerMovesOn)
{
    addRecords(3, 1440, {});
    const auto grid = shownGrid();
    CardGrid& cards = grid->cards();
    const QRect card = cards.visualRect(cards.model()->index(0, 0));
    // Just outside the card, beside its box, where the ring reaches.
    const QPoint beside(card.left() - 1, int(LibraryCard::thumbnailBox(card).center().y()));
    const auto shown = [&] { return onScreen(*grid, beside); };
    // Taken before any hovering; the pixel has to return to exactly this value at the end.
    const QRgb before = shown();
    const auto hover = [&](QPoint to, QPoint from) {
        // Sends the hover to the viewport directly, so the real pointer plays no part; the wait
        // after it leaves time for the repaint.
        QHoverEvent move(QEvent::HoverMove, to, cards.viewport()->mapToGlobal(to), from);
        QApplication::sendEvent(cards.viewport(), &move);
        QTest::qWait(50);
    };

    // Below the first card. At a width of 1000 the three cards share one row, so no other card
    // lies there.
    const QPoint away(card.left() - 2, card.bottom() + 40);
    hover(card.center(), away);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown() != before; })) << "no ring beside the hovered card";
    // The ring reaches outside the card, so repainting the card's rectangle alone would leave this
    // pixel coloured.
    hover(away, card.center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown() == before; }));
}

TEST(LibraryGridEmptyTrash, AsksForEveryTrashedRecordAndDeletesThemWithTheirFiles)
{
    // LibraryService::add() is not given a store, so this test works on the shared library and has
    // to empty it before and after.
    emptyTestLibrary();
    resetState();
    ThumbnailCache thumbnails;
    ScreenshotListModel list(ScreenshotStore::shared().mainContext(), thumbnails);
    SectionFilterModel section;
    section.setSourceModel(&list);
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    std::vector<Screenshot*> trashed;
    QStringList pictures;
    for (int i = 0; i < 3; ++i) {
        // The widths are 40, 50 and 60, so a search for "40x30" finds one of the trashed three.
        Screenshot* record = LibraryService::add(image.scaled(40 + 10 * i, 30));
        LibraryService::setTrashed(*record, true);
        trashed.push_back(record);
        pictures << record->filePath();
    }
    // Also 40 × 30, but outside the trash: it must survive, and the search in the trash must not
    // count it.
    Screenshot* kept = LibraryService::add(image);
    settle();
    AppState::shared().setSection(LibrarySection::Trash);
    QWidget window;
    // Declared after its parent window and so destroyed first; the other way round the window
    // would delete an object that lives on the stack.
    LibraryGridView grid(section, thumbnails, {}, HotkeyManager::shared(), &window);
    // The search hides two of the three.
    grid.searchField()->setText(QStringLiteral("40x30"));
    ASSERT_EQ(grid.cards().model()->rowCount(), 1);

    action(grid, QStringLiteral("Empty Trash"))->trigger();
    // The trigger has returned with the box still open, so the test can look it up and press its
    // button.
    auto* box = window.findChild<QMessageBox*>();
    ASSERT_NE(box, nullptr);
    // Three, not one: the question covers the whole trash, whatever the search hides.
    EXPECT_EQ(box->text(), QStringLiteral("Delete 3 screenshots permanently?"));
    for (QAbstractButton* button : box->buttons()) {
        // Button texts may carry an & for the mnemonic, which has to go before comparing.
        if (button->text().remove(u'&') == QStringLiteral("Delete Permanently"))
            button->click();
    }
    settle();

    // Deletion took the two records hidden by the search as well and left the one outside the
    // trash.
    EXPECT_EQ(ScreenshotStore::shared().mainContext().fetchAll(), std::vector{kept});
    for (const QString& picture : pictures)
        EXPECT_FALSE(QFile::exists(picture)) << picture.toStdString();
    // The search text is still in the field, yet with no cards left a notice page has taken their
    // place.
    EXPECT_NE(qobject_cast<ContentUnavailableView*>(grid.content()), nullptr);
    resetState();
    emptyTestLibrary();
}
