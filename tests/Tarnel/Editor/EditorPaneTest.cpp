/*
 * Drives a real editor page in a shown window and checks its toolbar, keys, subtitle, saving,
 * sharing and closing. The tests add a screenshot to an emptied library, open it with a session,
 * act through toolbar actions, key presses or clicks, and then read the session, the shared app
 * state or the files on disk. Saves end later in the event loop, so results are waited for. Page
 * and session are held in QPointers, which turn null on deletion; that is how a test sees that
 * leaving has finished.
 */
#include "Tarnel/Editor/EditorPane.h"

#include "QuilloryCore/Annotation/RedactLayer.h"
#include "QuilloryCore/Annotation/TextLayer.h"
#include "Support/ClickFocus.h"
#include "Support/FakeDesktopServices.h"
#include "Support/SampleEdit.h"
#include "Support/TestLibrary.h"
#include "Tarnel/Editor/AnnotationCanvas.h"
#include "Tarnel/Editor/EditorCanvas.h"
#include "Tarnel/Editor/EditorInspector.h"
#include "Tarnel/Editor/EditorSession.h"
#include "Tarnel/Editor/SessionTesting.h"
#include "Tarnel/Library/FilmstripView.h"
#include "Tarnel/Library/ScreenshotListModel.h"
#include "Tarnel/Library/SectionFilterModel.h"
#include "Tarnel/Library/ShareMenu.h"
#include "Tarnel/Library/ThumbnailCache.h"
#include "Tarnel/Shared/AppState.h"
#include "Tarnel/Storage/LibraryService.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QSignalSpy>
#include <QSplitter>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using Layers = EditorSession::Layers;

class EditorPaneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        emptyTestLibrary();
        section.setSourceModel(&list);
    }

    // A test may have left its page already, in which case the pointer is null and only the wait
    // remains.
    void TearDown() override
    {
        if (page)
            page->leave();
        // Leaving may still have a save to finish, so the library is emptied only after both
        // objects are gone; otherwise that save would run against removed records and files.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !page && !session; }, 60'000));
        // The app state outlives the fixture, so a selection or trash request left here would
        // reach the next test.
        AppState::shared().setSelectedID(std::nullopt);
        AppState::shared().setPendingTrash({});
        emptyTestLibrary();
    }

    // Opens the screenshot as the main window does: a new session with autosave on, handed over.
    EditorPane& open(Screenshot& screenshot)
    {
        session = new EditorSession(screenshot);
        session->setAutosaveEnabled(true);
        page = new EditorPane(screenshot, *session, section, thumbnails);
        page->resize(1000, 700);
        page->show();
        page->activateWindow();
        // Qt delivers window shortcuts only in the active window, so the tests that press Esc
        // depend on this wait.
        EXPECT_TRUE(QTest::qWaitForWindowActive(page));
        return *page;
    }

    // Compares the whole visible text and returns null when no action has it. The callers use the
    // result without a check, so a renamed action has to be renamed in the tests too.
    QAction* command(const QString& text) const
    {
        for (QAction* action : page->toolbarActions())
            if (action->text() == text)
                return action;
        return nullptr;
    }

    // The rectangle's id stays, so that an unsaved edit can be told from a reloaded one.
    void change() { session->setLayers({rectangle()}); }

    // Declared before the list because members are initialised in declaration order and the list's
    // initialiser uses it.
    ThumbnailCache thumbnails;
    ScreenshotListModel list{ScreenshotStore::shared().mainContext(), thumbnails};
    SectionFilterModel section;
    FakeDesktopServices desktop;
    QPointer<EditorSession> session;
    QPointer<EditorPane> page;
};

} // namespace

TEST_F(EditorPaneTest, ShowsCanvasFilmstripAndTheInspectorColumnUnderTheFileName)
{
    Screenshot& screenshot = *LibraryService::add(testImage(64, 48));
    open(screenshot);

    EXPECT_EQ(page->title(), screenshot.fileName());
    EXPECT_TRUE(page->canvasHost().isVisible());
    EXPECT_TRUE(page->filmstrip().isVisible());
    EXPECT_EQ(page->inspector().width(), 260);
    // Of the 700 pixels the page gets in open(), the canvas must keep more than 500 whatever the
    // other parts take.
    EXPECT_GT(page->canvasHost().height(), 500);

    QStringList texts;
    for (const QAction* action : page->toolbarActions())
        texts << action->text();
    EXPECT_EQ(texts, (QStringList{"Library", "Undo", "Redo", "Favorite", "Copy", "Share", "Move to Trash",
                                  "Tools"}));
    EXPECT_EQ(command("Library")->toolTip(), "Back to library (Esc)");
    EXPECT_EQ(command("Copy")->toolTip(), "Copy image (Ctrl+Shift+C)");
}

TEST_F(EditorPaneTest, SubtitleIsTheSizeThenEditedThenSavingThenTheSavedSize)
{
    Screenshot& screenshot = *LibraryService::add(testImage(1200, 40));
    open(screenshot);
    EXPECT_EQ(page->subtitle(), "1200 × 40");
    QStringList subtitles;
    // Connected after the first subtitle was checked, so the list holds just the changes. Each
    // signal adds an entry, so a repeated notification would fail the comparison as well.
    QObject::connect(page, &EditorPane::subtitleChanged, page, [&] { subtitles << page->subtitle(); });

    session->setBeautify(solidLook());
    runAutosave(*session);

    const QString savedSize =
        QString::number(screenshot.originalWidth()) + " × " + QString::number(screenshot.originalHeight());
    // The look has to change the picture's size, or the last subtitle could not be told from the
    // first.
    EXPECT_NE(savedSize, "1200 × 40");
    EXPECT_EQ(subtitles, (QStringList{"Edited", "Saving…", savedSize}));
}

TEST_F(EditorPaneTest, UndoAndRedoAreEnabledOnlyWithSomethingToStepTo)
{
    open(*LibraryService::add(testImage(64, 48)));
    EXPECT_FALSE(command("Undo")->isEnabled());
    EXPECT_FALSE(command("Redo")->isEnabled());

    change();
    EXPECT_TRUE(command("Undo")->isEnabled());
    // Undoing the single step empties the layers and swaps the two buttons: Undo goes off and Redo
    // comes on.
    command("Undo")->trigger();

    EXPECT_TRUE(session->layers().empty());
    EXPECT_FALSE(command("Undo")->isEnabled());
    EXPECT_TRUE(command("Redo")->isEnabled());
}

TEST_F(EditorPaneTest, KeysAreDetachedWhileATextFieldIsOpen)
{
    open(*LibraryService::add(testImage(64, 48)));
    const QList<std::pair<QString, QKeySequence>> keys{
        {"Library", QKeySequence(Qt::Key_Escape)},
        {"Undo", QKeySequence(Qt::CTRL | Qt::Key_Z)},
        {"Redo", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)},
        {"Copy", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)},
        {"Move to Trash", QKeySequence(Qt::CTRL | Qt::Key_Delete)},
    };
    for (const auto& [text, key] : keys)
        EXPECT_EQ(command(text)->shortcut(), key) << text.toStdString();

    // While the field is open the actions give up their shortcuts, and closing it must bring back
    // the same ones.
    session->setIsEditingText(true);
    for (QAction* action : page->toolbarActions())
        EXPECT_TRUE(action->shortcut().isEmpty()) << action->text().toStdString();
    // Gives Esc something to clear: if the Library shortcut were still attached, the key press
    // would set the selection to null.
    AppState::shared().setSelectedID(session->screenshot()->id());
    QTest::keyClick(page, Qt::Key_Escape);
    EXPECT_EQ(AppState::shared().selectedID(), session->screenshot()->id());

    session->setIsEditingText(false);
    for (const auto& [text, key] : keys)
        EXPECT_EQ(command(text)->shortcut(), key) << text.toStdString();
}

TEST_F(EditorPaneTest, EscReturnsToTheLibraryAndLeavingWritesThePendingEdit)
{
    Screenshot& screenshot = *LibraryService::add(testImage(64, 48));
    open(screenshot);
    AppState::shared().setSelectedID(screenshot.id());
    change();
    // Copied now because the session is deleted before the comparison with the saved document.
    const Layers edit = session->layers();

    // Esc by itself just clears the shared selection. The page stays until leave() is called,
    // which the test does in place of the main window.
    QTest::keyClick(&page->canvasHost(), Qt::Key_Escape);
    EXPECT_EQ(AppState::shared().selectedID(), std::nullopt);
    page->leave();

    ASSERT_TRUE(QTest::qWaitFor([&] { return !page && !session; }, 60'000));
    EXPECT_EQ(savedDocument(screenshot), EditDocument(edit, BeautifyOptions()));
    EXPECT_TRUE(screenshot.editedAt().has_value());
}

TEST_F(EditorPaneTest, LeavingDuringARunningSaveStillWritesTheLaterChange)
{
    Screenshot& screenshot = *LibraryService::add(testImage(64, 48));
    open(screenshot);
    change();
    Layers later;
    whenASaveHasStarted(*session, [&] {
        // Keeps the first rectangle and adds another, so the one-layer document of the running
        // save cannot pass for the later two-layer one.
        later = {session->layers().front(), rectangle()};
        session->setLayers(later);
        page->leave();
    });
    // Restarting with no delay lets the save begin on the next turn of the event loop.
    autosaveTimer(*session).start(0);

    ASSERT_TRUE(QTest::qWaitFor([&] { return !page && !session; }, 60'000));
    // Shows that the callback ran; without it the list would still be empty and the comparison
    // below would mean little.
    ASSERT_EQ(later.size(), 2U);
    EXPECT_EQ(savedDocument(screenshot), EditDocument(later, BeautifyOptions()));
}

TEST_F(EditorPaneTest, OnlyASaveMadeElsewhereReloadsAndOnlyAPageWithNothingUnsaved)
{
    Screenshot& screenshot = *LibraryService::add(testImage(64, 48));
    open(screenshot);
    // Attached after the page has opened, so the first load is not counted and a count of 0 means
    // no reload.
    const QSignalSpy loads(session.data(), &EditorSession::baseImageChanged);

    // The page's own save.
    change();
    runAutosave(*session);
    // One turn of the event loop gives a queued reload the chance to arrive. A reload would
    // restart the history and switch Undo off.
    QTest::qWait(0);
    EXPECT_TRUE(command("Undo")->isEnabled());
    EXPECT_EQ(loads.count(), 0);

    // Saved elsewhere while the page is clean: the page shows that edit.
    LibraryService::saveEdits(screenshot, testImage(80, 60), {rectangle(), rectangle()}, solidLook());
    // The page had one rectangle and the save elsewhere wrote two, so a size of 2 can come only
    // from a reload.
    ASSERT_TRUE(QTest::qWaitFor([&] { return session->layers().size() == 2; }, 10'000));
    EXPECT_EQ(session->beautify(), solidLook());
    EXPECT_FALSE(command("Undo")->isEnabled());

    // Saved elsewhere while the page has unsaved work: the work stays.
    session->setLayers({rectangle()});
    // Without this the autosave could write the change during the turns below, and the page would
    // no longer have unsaved work to protect.
    autosaveTimer(*session).stop();
    const Layers unsaved = session->layers();
    // Saves no layers, so a wrong reload would show as an emptied session.
    LibraryService::saveEdits(screenshot, testImage(80, 60), {}, BeautifyOptions());
    QTest::qWait(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(session->layers(), unsaved);
    EXPECT_TRUE(session->isDirty());
}

TEST_F(EditorPaneTest, AnEditedScreenshotIsNotReloadedWhenItsPageFirstShows)
{
    Screenshot& screenshot = *LibraryService::add(testImage(64, 48));
    LibraryService::saveEdits(screenshot, testImage(80, 60), {rectangle()}, solidLook());
    // Delivers what the save has queued before session and page exist, so that nothing left from
    // it looks like a reload later.
    QCoreApplication::processEvents();
    session = new EditorSession(screenshot);
    // open() is not used here because the spy must be attached before the page is made. A load
    // restarts the undo history, so a silent history stands for no second load.
    const QSignalSpy history(session.data(), &EditorSession::undoStackChanged);

    page = new EditorPane(screenshot, *session, section, thumbnails);
    page->show();
    QCoreApplication::processEvents();

    EXPECT_EQ(history.count(), 0);
}

TEST_F(EditorPaneTest, FavoriteShowsAtOnceAndAFailedSaveIsPutBackAndReported)
{
    Screenshot& screenshot = *LibraryService::add(testImage(64, 48));
    open(screenshot);
    QAction& favorite = *command("Favorite");
    EXPECT_EQ(favorite.toolTip(), "Add to favorites");
    // QIcon has no comparison of its own, so the cache key tells whether the star was replaced.
    const qint64 plainStar = favorite.icon().cacheKey();

    favorite.trigger();
    EXPECT_TRUE(screenshot.isFavorite());
    EXPECT_EQ(favorite.toolTip(), "Remove from favorites");
    EXPECT_NE(favorite.icon().cacheKey(), plainStar);

    // From here to the end of the test updates to the store fail. The second click would clear the
    // mark, so finding it still set shows that the change was put back.
    const StoreRefusingUpdates refusing;
    favorite.trigger();
    EXPECT_TRUE(screenshot.isFavorite());
    EXPECT_EQ(favorite.toolTip(), "Remove from favorites");
    EXPECT_TRUE(AppState::shared().toast().value_or(QString()).startsWith("Couldn't save: "));
}

TEST_F(EditorPaneTest, CopyCopiesThePictureFileOrTheUnsavedEdit)
{
    Screenshot& screenshot = *LibraryService::add(testImage(64, 48));
    open(screenshot);
    QFile file(screenshot.filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));

    command("Copy")->trigger();
    // A page with nothing unsaved offers the bytes of the picture file itself, not a new encoding
    // of the same pixels.
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->data("image/png"), file.readAll());
    EXPECT_EQ(AppState::shared().toast(), "Copied to clipboard");

    session->setBeautify(solidLook());
    command("Copy")->trigger();
    const QImage copied = QGuiApplication::clipboard()->mimeData()->imageData().value<QImage>();
    EXPECT_EQ(copied.size(), session->rendered()->size());
    // The look enlarges the picture, so a size other than 64 × 48 proves that the unsaved edit was
    // copied and not the file.
    EXPECT_NE(copied.size(), QSize(64, 48));
}

TEST_F(EditorPaneTest, ShareOpensTheMenuOnlyOnceThePendingEditIsWritten)
{
    Screenshot& screenshot = *LibraryService::add(testImage(64, 48));
    open(screenshot);
    change();

    command("Share")->trigger();
    // The click has only started the save; the menu is made when that save has ended.
    EXPECT_EQ(page->shareMenu(), nullptr);

    ASSERT_TRUE(QTest::qWaitFor([&] { return page->shareMenu() != nullptr; }, 60'000));
    EXPECT_FALSE(session->isDirty());
    EXPECT_EQ(screenshot.editedAt(), session->lastSavedAt());
    page->shareMenu()->actions().constFirst()->trigger();
    // The menu's first entry puts the written picture on the clipboard. A rectangle alone leaves
    // its size at 64 × 48.
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->imageData().value<QImage>().size(), QSize(64, 48));
    page->shareMenu()->close();
}

TEST_F(EditorPaneTest, AShareThatEndsAfterThePageHasGoneShowsNothing)
{
    Screenshot& screenshot = *LibraryService::add(testImage(64, 48));
    open(screenshot);
    change();

    command("Share")->trigger();
    // Leaves while the share still waits for its save. The edit must be written, and the share's
    // end must not touch the deleted page.
    page->leave();

    ASSERT_TRUE(QTest::qWaitFor([&] { return !page && !session; }, 60'000));
    EXPECT_TRUE(screenshot.editedAt().has_value());
}

TEST_F(EditorPaneTest, MoveToTrashOnlyAsksForTheOneScreenshot)
{
    Screenshot& screenshot = *LibraryService::add(testImage(64, 48));
    open(screenshot);
    AppState::shared().setSelectedID(screenshot.id());

    // The click leaves a request in the shared state; the record stays selected and untrashed
    // until something acts on it.
    command("Move to Trash")->trigger();

    EXPECT_EQ(AppState::shared().pendingTrash(), QList<QUuid>{screenshot.id()});
    EXPECT_EQ(AppState::shared().selectedID(), screenshot.id());
    EXPECT_FALSE(screenshot.isTrashed());
}

TEST_F(EditorPaneTest, ToolsHidesTheInspectorAndTheNextPageShowsItAgain)
{
    Screenshot& screenshot = *LibraryService::add(testImage(64, 48));
    open(screenshot);

    command("Tools")->trigger();
    EXPECT_FALSE(page->inspector().isVisible());
    page->leave();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page && !session; }, 60'000));

    // Hiding the inspector belongs to one page, so a new page for the same screenshot starts with
    // it visible.
    open(screenshot);
    EXPECT_TRUE(page->inspector().isVisible());
}

TEST_F(EditorPaneTest, ARecordDeletedWhileItsPageIsOpenIsNotSaved)
{
    Screenshot& screenshot = *LibraryService::add(testImage(64, 48));
    // Copied because the record is gone by the time the document path is checked.
    const QUuid id = screenshot.id();
    open(screenshot);
    change();

    LibraryService::deletePermanently(screenshot);
    // The session reports the deletion by returning null from screenshot(). The commands below
    // must cope with that, and leaving must not write the unsaved rectangle to a new document.
    ASSERT_TRUE(QTest::qWaitFor([&] { return session->screenshot() == nullptr; }, 10'000));
    command("Favorite")->trigger();
    command("Share")->trigger();
    page->leave();

    ASSERT_TRUE(QTest::qWaitFor([&] { return !page && !session; }, 60'000));
    EXPECT_FALSE(QFile::exists(EditSideFiles::documentPath(id)));
}

TEST_F(EditorPaneTest, WithATextSelectedTheFirstEscOnlyDeselectsIt)
{
    Screenshot& screenshot = *LibraryService::add(testImage(64, 48));
    open(screenshot);
    AppState::shared().setSelectedID(screenshot.id());
    const TextLayer text(QStringLiteral("note"), RGBA{0, 0, 1, 1}, 12, QPointF(4, 4));
    session->setLayers({text});
    AnnotationCanvas& canvas = *page->canvasHost().canvas();
    canvas.setSelectedTextID(text.id());

    // The canvas uses up the first Esc to drop the selection. With nothing selected, the second
    // one gets through to the Library command.
    QTest::keyClick(&canvas, Qt::Key_Escape);
    EXPECT_EQ(canvas.selectedTextID(), std::nullopt);
    EXPECT_EQ(AppState::shared().selectedID(), screenshot.id());

    QTest::keyClick(&canvas, Qt::Key_Escape);
    EXPECT_EQ(AppState::shared().selectedID(), std::nullopt);
}

TEST_F(EditorPaneTest, ControlsOfBothInspectorTabsLeaveTheFocusWhereItIsWhenClicked)
{
    open(*LibraryService::add(testImage(640, 480)));

    // The result is text that is empty when no control takes the focus, so a failure prints the
    // controls concerned.
    EXPECT_EQ(controlsThatTakeTheFocusOnAClick(page->inspector()), "") << "Annotate";
    session->setTab(EditorSession::InspectorTab::Beautify);
    EXPECT_EQ(controlsThatTakeTheFocusOnAClick(page->inspector()), "") << "Beautify";
}

TEST_F(EditorPaneTest, AfterAClickOnThePaletteTheCanvasStillTakesDeleteBackspaceAndEsc)
{
    open(*LibraryService::add(testImage(640, 480)));
    AnnotationCanvas& canvas = *page->canvasHost().canvas();
    const auto control = [&](const QString& name) {
        for (QWidget* widget : page->inspector().findChildren<QWidget*>()) {
            if (widget->accessibleName() == name)
                return widget;
        }
        // The cast gives both return statements the type QWidget*, which a lambda with a deduced
        // return type requires.
        return static_cast<QWidget*>(nullptr);
    };
    const struct
    {
        const char* control;
        Qt::Key key;
        // Whether the key deletes the selected box; Esc drops just the selection and leaves the
        // layer.
        bool removes;
    } cases[] = {
        {"Arrow", Qt::Key_Delete, true}, {"Eraser", Qt::Key_Backspace, true}, {"Pen", Qt::Key_Escape, false}};

    for (const auto& [name, key, removes] : cases) {
        SCOPED_TRACE(name);
        const RedactLayer box(QRectF(100, 100, 200, 100));
        session->setTool(AnnotationTool::Redact);
        session->setLayers({box});
        QCoreApplication::processEvents();
        // The box spans 100 to 300 across and 100 to 200 down, so (200, 150) is its centre.
        // toView() turns that image point into the canvas's own coordinates.
        QTest::mouseClick(&canvas, Qt::LeftButton, {}, canvas.toView(QPointF(200, 150)).toPoint());
        ASSERT_EQ(canvas.selectedRedactID(), box.id());
        QWidget* clicked = control(QString::fromLatin1(name));
        ASSERT_NE(clicked, nullptr);

        QTest::mouseClick(clicked, Qt::LeftButton, {}, clicked->rect().center());
        // The key goes to whichever widget has the focus, so a palette button that took it would
        // swallow the key meant for the canvas.
        ASSERT_EQ(QApplication::focusWidget(), &canvas);
        QTest::keyClick(QApplication::focusWidget(), key);

        EXPECT_EQ(session->layers().empty(), removes);
        EXPECT_EQ(canvas.selectedRedactID(), std::nullopt);
        EXPECT_TRUE(page) << "Esc only dropped the selection";
    }
}
