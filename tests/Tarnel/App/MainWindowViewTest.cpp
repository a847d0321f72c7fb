/*
 * Drives the content of the main window through the shared AppState, sent events and the settings,
 * then checks what the window shows and what the library holds. AppState, ScreenshotStore and
 * QuitGuard are shared by the whole process, so the fixture brings state and library back to a
 * known start around each test. A typical test shows a window, changes the state, lets posted work
 * run or waits for it, and only then looks. The last tests follow an edit from the page's session
 * to the disk, and block the folder it is written to so that leaving or quitting has to ask.
 */
#include "Tarnel/App/MainWindowView.h"

#include "Support/ApplicationSettings.h"
#include "Support/ChildWithText.h"
#include "Support/SampleEdit.h"
#include "Support/ShownWindows.h"
#include "Support/TestLibrary.h"
#include "Tarnel/App/DropOverlay.h"
#include "Tarnel/App/MainWindow.h"
#include "Tarnel/App/PermissionBanner.h"
#include "Tarnel/App/QuitGuard.h"
#include "Tarnel/App/TitleBlock.h"
#include "Tarnel/App/ToastView.h"
#include "Tarnel/Editor/EditorPane.h"
#include "Tarnel/Editor/EditorSession.h"
#include "Tarnel/Library/CardGrid.h"
#include "Tarnel/Library/LibraryGridView.h"
#include "Tarnel/Library/SearchFilterModel.h"
#include "Tarnel/Library/SelectionActions.h"
#include "Tarnel/Library/ShareMenu.h"
#include "Tarnel/Platform/ActivationPolicy.h"
#include "Tarnel/Settings/AppUpdater.h"
#include "Tarnel/Shared/AppState.h"
#include "Tarnel/Storage/EditSideFiles.h"
#include "Tarnel/Storage/LibraryService.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVariant>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace {

// Tests with a table of rows also call SetUp() or TearDown() themselves between rows, so both must
// work repeatedly and while a window is alive.
class MainWindowViewTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { useApplicationSettings(); }
    void SetUp() override
    {
        QSettings().clear();
        // The empty value takes away what an earlier test's window installed, so that
        // bringMainWindowForward() can work only through the window under test.
        AppState::shared().setOpenMainWindow({});
        AppState::shared().setShowOnboarding(false);
        emptyTestLibrary();
    }
    void TearDown() override
    {
        AppState& state = AppState::shared();
        // The state lets go of its screenshots before the library is emptied, so that no pending,
        // open or selected ID names a record that is being removed.
        state.setPendingTrash({});
        state.setSelectedID(std::nullopt);
        state.setIsSelecting(false);
        state.setSelection({});
        state.setSection(LibrarySection::All);
        emptyTestLibrary();
    }

    // The picture is the same on each call, yet two calls must give two records with their own
    // IDs. Tests run the event loop afterwards, before they rely on the window knowing the new
    // record.
    static Screenshot& addScreenshot()
    {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        return *LibraryService::add(image);
    }
};

// Looks the content up at each call, because closing the window drops it and showing the window
// again makes another. Call it only while the window has content, and keep no reference across a
// close.
MainWindowView& contentOf(const MainWindow& window)
{
    return *qobject_cast<MainWindowView*>(window.centralWidget());
}

// Sends the enter event before the drop, in the order a real drag has. Both are handled before
// this returns, but an import may still be running, so callers wait for its toast.
void drop(QWidget& target, QMimeData& data)
{
    const QPoint at = target.rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &enter);
    QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &dropped);
    EXPECT_TRUE(dropped.isAccepted());
}

// Gives null when no modal widget is open or it is not a message box. It finds whichever message
// box is modal, the question about a failed save as well, so callers must check the text.
QMessageBox* trashQuestion()
{
    return qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
}

// Takes the first button with exactly this text; a missing one fails the test without ending it.
// QAbstractButton::click() emits its signals before it returns, so callers can check the effect of
// the answer right away.
void click(QMessageBox& box, const QString& title)
{
    for (QAbstractButton* button : box.buttons()) {
        if (button->text() == title)
            return button->click();
    }
    ADD_FAILURE() << "no button " << title.toStdString();
}

} // namespace

TEST_F(MainWindowViewTest, ShowingInstallsTheWayBackToTheWindow)
{
    MainWindow window(AppUpdater::shared());
    window.show();
    window.close();
    // Set by hand, so that the Regular policy found below can only come from bringing the window
    // back.
    ActivationPolicy::shared().setPolicy(ActivationPolicy::Accessory);

    AppState::shared().bringMainWindowForward();

    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(ActivationPolicy::shared().policy(), ActivationPolicy::Regular);
}

TEST_F(MainWindowViewTest, AWindowGoneIsNotBroughtBack)
{
    auto window = std::make_unique<MainWindow>(AppUpdater::shared());
    window->show();
    window.reset();

    // Whatever the window left in AppState must neither reach the destroyed window nor make a new
    // one.
    AppState::shared().bringMainWindowForward();

    EXPECT_TRUE(shownWindows<QWidget>().empty());
}

TEST_F(MainWindowViewTest, AsksForOnboardingUntilItWasCompleted)
{
    struct Row
    {
        const char* stored;
        // Without a value the key is not written at all, which differs from a stored false.
        std::optional<QVariant> value;
        bool afterRestart;
        bool expected;
    };
    // The number 1 would turn into true through QVariant::toBool(), yet it must not count as
    // completed. A true read back after a restart must count, although QSettings does not keep the
    // type of a value in every format.
    const Row rows[] = {
        {"missing", std::nullopt, false, true}, {"false", false, false, true},
        {"true", true, false, false},           {"true after a restart", true, true, false},
        {"a number", 1, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stored);
        // Clears the settings and the onboarding flag of the row before; otherwise a flag once set
        // to true would still be set in a row that expects false.
        SetUp();
        if (row.value)
            QSettings().setValue(QStringLiteral("hasCompletedOnboarding"), *row.value);
        if (row.afterRestart)
            rereadSettingsAsAfterRestart();
        MainWindow window(AppUpdater::shared());

        window.show();

        EXPECT_EQ(AppState::shared().showOnboarding(), row.expected);
    }
}

TEST_F(MainWindowViewTest, TheBannerSlidesInWhileThePermissionIsMissing)
{
    qputenv("QUILLORY_SIMULATE_NO_SCREEN_PERMISSION", "1");
    // A failing ASSERT returns from the test early; the guard still unsets the variable for the
    // tests that follow.
    const auto unset = qScopeGuard([] { qunsetenv("QUILLORY_SIMULATE_NO_SCREEN_PERMISSION"); });
    // The permission is looked at again when the application becomes active, so each change of the
    // variable in this test is followed by this signal.
    Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
    MainWindow window(AppUpdater::shared());
    window.show();
    const auto* banner = window.findChild<PermissionBanner*>();
    ASSERT_NE(banner, nullptr);
    const QWidget* grid = &contentOf(window).grid();

    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(banner->width(), grid->width());
    // Both tops are mapped to the window, as the two widgets may have different parents. The
    // banner's top plus its height must not pass the grid's top, so the banner lies above the grid
    // and covers none of it.
    EXPECT_LE(banner->mapTo(&window, QPoint()).y(), grid->mapTo(&window, QPoint()).y() - banner->height());

    qunsetenv("QUILLORY_SIMULATE_NO_SCREEN_PERMISSION");
    Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
    // The change takes time in both directions. Once the permission is there, the banner is still
    // visible at first and hides later; when it is missing again, the banner shows at once but
    // reaches its full height only later.
    EXPECT_TRUE(banner->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !banner->isVisible(); }, 5000));

    qputenv("QUILLORY_SIMULATE_NO_SCREEN_PERMISSION", "1");
    Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_TRUE(banner->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return banner->height() == banner->sizeHint().height(); }, 5000));
}

TEST_F(MainWindowViewTest, TheToolBarLeadsWithTheCaptureButtonsAndAddExceptWhileSelectingInTheGrid)
{
    MainWindow window(AppUpdater::shared());
    window.show();
    QStringList visible;
    // Joins text and tooltip of each visible action, for example "Area: Capture Area". Separators
    // and other actions without a text are left out.
    const auto leading = [&] {
        QStringList shown;
        for (const QAction* action : contentOf(window).toolBar().actions()) {
            if (action->isVisible() && !action->text().isEmpty())
                shown << action->text() + QStringLiteral(": ") + action->toolTip();
        }
        return shown;
    };

    // No key is bound here (nothing registers the application's hot keys), so the tooltips name none.
    EXPECT_EQ(leading(),
              QStringList({QStringLiteral("Area: Capture Area"), QStringLiteral("Window: Capture Window"),
                           QStringLiteral("Full Screen: Capture Full Screen"),
                           QStringLiteral("Add: Add an image (Ctrl+N), or drop or paste one anywhere")}));
    EXPECT_EQ(contentOf(window).titleBlock().title(), QStringLiteral("All Screenshots"));

    const auto selectionButtons = [&] {
        // The tool bar shows and hides its buttons when it lays them out.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QStringList shown;
        // An action cannot tell whether its button has room on the tool bar, so this goes from the
        // action to the tool buttons that show it and asks those. isVisibleTo() takes in hidden
        // parents up to the window.
        for (QAction* action : contentOf(window).selectionActions().actions()) {
            for (QObject* object : action->associatedObjects()) {
                auto* button = qobject_cast<QToolButton*>(object);
                if (button && button->isVisibleTo(&window))
                    shown << action->text();
            }
        }
        return shown;
    };
    EXPECT_TRUE(selectionButtons().isEmpty());

    AppState::shared().setIsSelecting(true);
    EXPECT_TRUE(leading().isEmpty());
    EXPECT_EQ(selectionButtons(), QStringList({QStringLiteral("Share"), QStringLiteral("Copy"),
                                               QStringLiteral("Favorite"), QStringLiteral("Move to Trash")}));
    AppState::shared().setIsSelecting(false);
    EXPECT_EQ(leading().size(), 4);
    EXPECT_TRUE(selectionButtons().isEmpty());
}

TEST_F(MainWindowViewTest, TheWindowCannotBeMadeSmallerThanItsMinimum)
{
    MainWindow window(AppUpdater::shared());
    window.show();
    // QWidget::resize() keeps to the widget's minimum size, so asking for 400 × 300 gives a larger
    // window.
    window.resize(400, 300);

    EXPECT_GE(window.width(), 980);
    EXPECT_GE(window.height(), 620);
}

// The minimum includes the menu bar: the content below it still shows the whole sidebar.
TEST_F(MainWindowViewTest, AtTheMinimumSizeTheWholeSidebarShows)
{
    MainWindow window(AppUpdater::shared());
    window.show();
    window.resize(MainWindowView::minimumSize);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // If the content needed more room than the minimum, the window would be larger here, and the
    // checks below would say nothing about the minimum size.
    ASSERT_EQ(window.size(), MainWindowView::minimumSize);

    const auto* settings = childWithText<QPushButton>(window, QStringLiteral("Settings"));
    ASSERT_NE(settings, nullptr);
    // The button's own geometry is relative to its parent, so its corner is mapped before it is
    // compared with the window's rectangle.
    const QRect onWindow(settings->mapTo(&window, QPoint()), settings->size());
    EXPECT_TRUE(window.rect().contains(onWindow)) << "the Settings button ends at " << onWindow.bottom();
    const auto* list = window.findChild<QListView*>(QStringLiteral("sidebarList"));
    ASSERT_NE(list, nullptr);
    // Rows count from 0, so the last is rowCount() - 1. visualRect() is in viewport coordinates,
    // hence the comparison with the viewport's rectangle and not the list's.
    const QModelIndex last = list->model()->index(list->model()->rowCount() - 1, 0);
    EXPECT_TRUE(list->viewport()->rect().contains(list->visualRect(last))) << "the last row shows whole";
}

// Entering selection mode changes what the toolbar holds, never its height: the content stays put.
TEST_F(MainWindowViewTest, TheToolBarKeepsItsHeightInBothModes)
{
    MainWindow window(AppUpdater::shared());
    window.show();
    const QToolBar& toolBar = contentOf(window).toolBar();
    // Handles the waiting layout requests first; otherwise the height from before the change of
    // mode would be read.
    const auto height = [&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        return toolBar.height();
    };
    const int browsing = height();

    AppState::shared().setIsSelecting(true);
    EXPECT_EQ(height(), browsing);
    // The library also changes while selection mode is on, and that must not move the content
    // either.
    addScreenshot();
    QCoreApplication::processEvents();
    EXPECT_EQ(height(), browsing);
    AppState::shared().setIsSelecting(false);
    EXPECT_EQ(height(), browsing);
}

TEST_F(MainWindowViewTest, ClosingDropsTheContentAndReopeningMakesAFreshOneThatAsksForOnboardingAgain)
{
    MainWindow window(AppUpdater::shared());
    window.show();
    // A QPointer turns null when its object is destroyed, which shows that the old content is
    // really gone and not just hidden.
    const QPointer<MainWindowView> first = &contentOf(window);
    // Cleared by hand, so that the true expected at the end must come from the fresh content.
    AppState::shared().setShowOnboarding(false);

    window.close();
    // deleteLater() only posts an event; sending the events of this type carries the deletion out
    // without running the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    AppState::shared().bringMainWindowForward();

    EXPECT_TRUE(window.isVisible());
    ASSERT_NE(window.centralWidget(), nullptr);
    EXPECT_TRUE(window.centralWidget()->isVisible());
    EXPECT_TRUE(AppState::shared().showOnboarding());
}

TEST_F(MainWindowViewTest, DroppedImagesAreImportedAndAnythingElseIsToldOff)
{
    MainWindow window(AppUpdater::shared());
    window.show();
    MainWindowView& view = contentOf(window);
    QTemporaryDir folder;
    const QString png = folder.filePath(QStringLiteral("dropped.png"));
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    ASSERT_TRUE(image.save(png));
    const QString text = folder.filePath(QStringLiteral("notes.txt"));
    QFile textFile(text);
    ASSERT_TRUE(textFile.open(QIODevice::WriteOnly));
    textFile.write("no picture here");
    textFile.close();
    const auto countOf = [] { return ScreenshotStore::shared().mainContext().fetchAll().size(); };

    // The number of records is a running total over the rows, so their order matters: the PNG
    // gives 1, the text file adds none, the image data gives 2 and the drop on the search field 3.
    struct Row
    {
        const char* name;
        std::function<void(QMimeData&)> fill;
        QWidget* target;
        size_t records;
        QString toast;
    };
    const Row rows[] = {
        {"PNG file", [&](QMimeData& data) { data.setUrls({QUrl::fromLocalFile(png)}); }, &view, 1,
         QStringLiteral("Added to your library")},
        {"text file", [&](QMimeData& data) { data.setUrls({QUrl::fromLocalFile(text)}); }, &view, 1,
         QStringLiteral("That doesn't look like an image Quillory can open")},
        {"image data", [&](QMimeData& data) { data.setImageData(image); }, &view, 2,
         QStringLiteral("Added to your library")},
        {"PNG file on the search field", [&](QMimeData& data) { data.setUrls({QUrl::fromLocalFile(png)}); },
         view.grid().searchField(), 3, QStringLiteral("Added to your library")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Clears the toast of the row before. The last two rows expect the same text, so the wait
        // below would otherwise end before the second import is through.
        AppState::shared().flash(QString());
        QMimeData data;
        row.fill(data);

        // The target can be a child of the view: an image file dropped on the search field must be
        // imported too, not end up as text in the field.
        drop(*row.target, data);

        EXPECT_TRUE(QTest::qWaitFor([&] { return AppState::shared().toast() == row.toast; }, 10000));
        EXPECT_EQ(countOf(), row.records);
        EXPECT_FALSE(window.findChild<DropOverlay*>()->isVisible());
    }
}

TEST_F(MainWindowViewTest, TheOverlayShowsOnlyWhileImagesAreDraggedOver)
{
    MainWindow window(AppUpdater::shared());
    window.show();
    MainWindowView& view = contentOf(window);
    const auto* overlay = window.findChild<DropOverlay*>();
    QMimeData text;
    text.setText(QStringLiteral("words"));
    QMimeData file;
    // The test makes no such file, so the enter event has to be judged by the URL and not by the
    // content behind it.
    file.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/picture.png"))});

    QDragEnterEvent enterWithText(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &enterWithText);
    EXPECT_FALSE(overlay->isVisible());

    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &file, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_TRUE(overlay->isVisible());
    // Both rectangles start at the view's origin, so the overlay must cover the view completely.
    EXPECT_EQ(overlay->geometry(), view.rect());

    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(&view, &leave);
    EXPECT_FALSE(overlay->isVisible());
}

TEST_F(MainWindowViewTest, TheToastShowsTheLatestFlashInPlace)
{
    MainWindow window(AppUpdater::shared());
    window.show();
    const auto* toast = window.findChild<ToastView*>();

    AppState::shared().flash(QStringLiteral("Copied to clipboard"));
    EXPECT_TRUE(toast->isVisible());
    // No event runs between the two flashes: the second text must replace the first at once,
    // without waiting for the first toast to go.
    AppState::shared().flash(QStringLiteral("Moved to Trash"));

    EXPECT_EQ(toast->text(), QStringLiteral("Moved to Trash"));
    // The toast moves to its place over time and comes to rest more than 10 pixels above the lower
    // edge; later it hides without being asked to.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return toast->geometry().bottom() < window.centralWidget()->height() - 10; }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !toast->isVisible(); }, 10000));
}

TEST_F(MainWindowViewTest, MovingToTheTrashAsksFirst)
{
    // One window serves all rows. A row says how many screenshots are pending, whether selection
    // mode is on and whether the first of them is open, then which button answers the question and
    // what must follow.
    struct Row
    {
        const char* name;
        int pending;
        bool selecting;
        bool openFirst;
        QString answer;
        bool refuseSaves;
        QString question;
        int trashed;
        QString toast;
    };
    const Row rows[] = {
        {"one, open in the editor", 1, false, true, QStringLiteral("Move to Trash"), false,
         QStringLiteral("Move this screenshot to the Trash?"), 1, QStringLiteral("Moved to Trash")},
        {"five selected", 5, true, false, QStringLiteral("Move to Trash"), false,
         QStringLiteral("Move 5 screenshots to the Trash?"), 5,
         QStringLiteral("Moved 5 screenshots to Trash")},
        // Moving to the trash can be undone, so Return confirms it.
        {"confirmed with Return", 1, false, false, QStringLiteral("Return"), false,
         QStringLiteral("Move this screenshot to the Trash?"), 1, QStringLiteral("Moved to Trash")},
        {"cancelled", 2, true, true, QStringLiteral("Cancel"), false,
         QStringLiteral("Move 2 screenshots to the Trash?"), 0, QString()},
        {"failing save", 1, true, true, QStringLiteral("Move to Trash"), true,
         QStringLiteral("Move this screenshot to the Trash?"), 0, QStringLiteral("Couldn't save: ")},
    };
    MainWindow window(AppUpdater::shared());
    window.show();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Empties state and library, so that the trashed screenshots counted below belong to this
        // row alone.
        TearDown();
        AppState& state = AppState::shared();
        state.flash(QString());
        QList<QUuid> ids;
        for (int index = 0; index < row.pending; ++index)
            ids << addScreenshot().id();
        // The window must know the new records before the state names one of them as open or
        // selected.
        QCoreApplication::processEvents();
        state.setSelectedID(row.openFirst ? std::optional(ids.first()) : std::nullopt);
        state.setIsSelecting(row.selecting);
        state.setSelection(row.selecting ? QSet<QUuid>(ids.begin(), ids.end()) : QSet<QUuid>());
        // Built only for the row that needs it and only after its screenshots were added, so that
        // the move to the trash is what meets the refusal. It ends with the row.
        std::optional<StoreRefusingUpdates> refusing;
        if (row.refuseSaves)
            refusing.emplace();

        state.setPendingTrash(ids);
        // The question is there as soon as the setter returns, so it must be opened without
        // blocking; a box with its own event loop would keep the test from ever answering it.
        QMessageBox* box = trashQuestion();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), row.question);
        // The wording follows the number of screenshots, not the mode: the row with the failing
        // save is in selection mode with one screenshot and still gets the singular.
        EXPECT_EQ(box->informativeText(),
                  row.pending == 1 ? QStringLiteral("You can restore it from Trash in the sidebar.")
                                   : QStringLiteral("You can restore them from Trash in the sidebar."));
        if (row.answer == QStringLiteral("Return"))
            QTest::keyClick(box, Qt::Key_Return);
        else
            click(*box, row.answer);

        EXPECT_TRUE(state.pendingTrash().isEmpty());
        int trashed = 0;
        for (const Screenshot* screenshot : ScreenshotStore::shared().mainContext().fetchAll())
            trashed += screenshot->isTrashed() ? 1 : 0;
        EXPECT_EQ(trashed, row.trashed);
        // Compared by its start, because the message of a failed save goes on with a reason that
        // is not fixed here.
        EXPECT_TRUE(state.toast().value_or(QString()).startsWith(row.toast));
        const bool moved = row.trashed > 0;
        // Only a move that took place ends selection mode and closes the page. With five moved,
        // selecting goes from true to false; in the cancelled row nothing moved, so selection mode
        // and the open screenshot both stay.
        EXPECT_EQ(state.isSelecting(), row.selecting && !moved);
        EXPECT_EQ(state.selectedID().has_value(), row.openFirst && !moved);
        QCoreApplication::processEvents();
        // An answered question must not come back once the waiting events have run, whether the
        // move was made, cancelled or refused.
        EXPECT_EQ(trashQuestion(), nullptr);
    }
}

TEST_F(MainWindowViewTest, TheDetailShowsThePageOfTheOpenScreenshotThatTheSectionIncludes)
{
    MainWindow window(AppUpdater::shared());
    window.show();
    MainWindowView& view = contentOf(window);
    Screenshot& first = addScreenshot();
    Screenshot& second = addScreenshot();
    QCoreApplication::processEvents();
    AppState& state = AppState::shared();

    EXPECT_EQ(view.detail(), &view.grid());

    state.setSelectedID(first.id());
    const QPointer<EditorPane> firstPage = view.page();
    ASSERT_FALSE(firstPage.isNull());
    EXPECT_EQ(view.detail(), firstPage.data());
    EXPECT_EQ(view.titleBlock().title(), first.fileName());
    // Selection mode hides the leading buttons only in the grid; with a page open they stay.
    state.setIsSelecting(true);
    EXPECT_TRUE(view.toolBar().actions().first()->isVisible());

    // The signal comes without a new ID, and the page must stay the same object instead of being
    // built again.
    Q_EMIT state.selectedIDChanged();
    EXPECT_EQ(view.page(), firstPage.data());

    state.setSelectedID(second.id());
    ASSERT_NE(view.page(), nullptr);
    EXPECT_NE(view.page(), firstPage.data());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(firstPage.isNull());

    // Made a favorite before the section changes, so that the new section includes the open
    // screenshot and its page stays.
    LibraryService::setFavorite(second, true);
    state.setSection(LibrarySection::Favorites);
    QCoreApplication::processEvents();
    EXPECT_NE(view.page(), nullptr);
    // Now the section no longer includes the open screenshot. The page gives way to the grid, but
    // the state keeps the ID, so what is shown depends on both the ID and the section.
    LibraryService::setFavorite(second, false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.page() == nullptr; }, 5000));
    EXPECT_EQ(view.detail(), &view.grid());
    EXPECT_EQ(state.selectedID(), second.id());
}

// The search belongs to the grid: the page that replaces the grid ends it.
TEST_F(MainWindowViewTest, TheGridComesBackFromThePageWithAnEmptySearch)
{
    MainWindow window(AppUpdater::shared());
    window.show();
    MainWindowView& view = contentOf(window);
    Screenshot& shown = addScreenshot();
    addScreenshot();
    QCoreApplication::processEvents();
    view.grid().searchField()->setText(QStringLiteral("no such screenshot"));
    // Proves that the search was in force; without this, the two rows expected at the end could be
    // there because nothing was ever filtered.
    ASSERT_EQ(view.grid().searchModel().rowCount(), 0);

    AppState::shared().setSelectedID(shown.id());
    ASSERT_NE(view.page(), nullptr);
    AppState::shared().setSelectedID(std::nullopt);
    QCoreApplication::processEvents();

    EXPECT_EQ(view.detail(), &view.grid());
    EXPECT_TRUE(view.grid().searchField()->text().isEmpty());
    EXPECT_EQ(view.grid().searchModel().rowCount(), 2);
    EXPECT_EQ(view.grid().content(), &view.grid().cards());
}

TEST_F(MainWindowViewTest, QuittingWritesTheEditWaitingOnThePage)
{
    MainWindow window(AppUpdater::shared());
    window.show();
    Screenshot& screenshot = addScreenshot();
    QCoreApplication::processEvents();
    AppState::shared().setSelectedID(screenshot.id());
    EditorSession* session = contentOf(window).session();
    ASSERT_NE(session, nullptr);
    // The layers are set only after loading has ended, so that they are an edit of the opened
    // picture.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !session->isLoading(); }, 20'000));
    session->setLayers({rectangle()});
    bool ended = false;

    // The guard gets the step that would end the application; here it only sets a flag. The edit
    // may still be on its way to the disk, hence the wait.
    QuitGuard::shared().run([&] { ended = true; });

    EXPECT_TRUE(QTest::qWaitFor([&] { return ended; }, 20000));
    EXPECT_TRUE(screenshot.editedAt().has_value());
}

namespace {

// While it lives, a file stands where the edits' side folder belongs, so every edit save fails.
class SideFolderBlocked
{
public:
    SideFolderBlocked()
    {
        // The order matters: a file cannot be opened for writing where a folder stands, and it
        // needs its parent folder. Edits written earlier go with the removed folder.
        QDir(EditSideFiles::folder()).removeRecursively();
        QDir().mkpath(QFileInfo(EditSideFiles::folder()).absolutePath());
        QFile blocker(EditSideFiles::folder());
        EXPECT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    // Tests may have removed the file already, and a save tried again may have made the folder in
    // its place. QFile::remove() then just fails and leaves that folder alone.
    ~SideFolderBlocked() { QFile::remove(EditSideFiles::folder()); }
    // The destructor of a copy would remove the file while the original still counts on it.
    SideFolderBlocked(const SideFolderBlocked&) = delete;
    SideFolderBlocked& operator=(const SideFolderBlocked&) = delete;
};

// Waits up to 20 seconds, since the save fails some time after the step that started it. The
// result is null when nothing was asked, so callers must check it before they answer.
QMessageBox* failedSaveQuestion()
{
    QMessageBox* box = nullptr;
    const bool asked = QTest::qWaitFor(
        [&] {
            box = trashQuestion();
            return box != nullptr;
        },
        20000);
    EXPECT_TRUE(asked && box->text().startsWith(QLatin1String("Couldn't save: ")))
        << (asked ? box->text().toStdString() : "");
    return box;
}

} // namespace

// Esc, another screenshot or quitting while the edit cannot be saved: the page stays with its edit
// and asks; going on editing keeps it, trying again once the disk takes it leaves, and discarding
// leaves without saving.
TEST_F(MainWindowViewTest, LeavingOrQuittingWhileTheSaveFailsKeepsThePageAndAsks)
{
    MainWindow window(AppUpdater::shared());
    window.show();
    MainWindowView& view = contentOf(window);
    Screenshot& screenshot = addScreenshot();
    Screenshot& other = addScreenshot();
    QCoreApplication::processEvents();
    AppState& state = AppState::shared();
    state.setSelectedID(screenshot.id());
    const QPointer<EditorPane> page = view.page();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.session()->isLoading(); }, 20'000));
    view.session()->setLayers({rectangle()});
    bool ended = false;
    {
        SideFolderBlocked blocked;

        // Without a selected ID the grid would come back. The failing save holds that up, and
        // Cancel must restore the ID as well as keep the page.
        state.setSelectedID(std::nullopt);
        QMessageBox* question = failedSaveQuestion();
        ASSERT_NE(question, nullptr);
        click(*question, QStringLiteral("Cancel"));
        EXPECT_EQ(view.page(), page.data());
        EXPECT_EQ(state.selectedID(), screenshot.id());

        // Cancel gives this quit up for good: the flag must still be false further down, after the
        // edit has been saved and the page left.
        QuitGuard::shared().run([&] { ended = true; });
        question = failedSaveQuestion();
        ASSERT_NE(question, nullptr);
        click(*question, QStringLiteral("Cancel"));

        state.setSelectedID(other.id());
        question = failedSaveQuestion();
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(view.page(), page.data());
        EXPECT_TRUE(view.session()->isDirty());
        EXPECT_FALSE(screenshot.editedAt().has_value());
        // Removed while the question is still open, so that the same save succeeds when it is
        // tried again.
        QFile::remove(EditSideFiles::folder());
        click(*question, QStringLiteral("Try Again"));
    }
    // The new page comes only after the save has been written, so the test waits for a page that
    // is not the old one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.page() && view.page() != page.data(); }, 20000));
    EXPECT_EQ(state.selectedID(), other.id());
    EXPECT_TRUE(screenshot.editedAt().has_value());
    EXPECT_FALSE(ended);

    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.session()->isLoading(); }, 20'000));
    view.session()->setLayers({rectangle()});
    {
        SideFolderBlocked blocked;
        state.setSelectedID(std::nullopt);
        QMessageBox* question = failedSaveQuestion();
        ASSERT_NE(question, nullptr);
        click(*question, QStringLiteral("Discard Changes"));
    }
    // Discarding writes nothing, so the page is gone as soon as the button was clicked and no wait
    // is needed.
    EXPECT_EQ(view.page(), nullptr);
    EXPECT_EQ(state.selectedID(), std::nullopt);
    EXPECT_FALSE(other.editedAt().has_value());
}

// A quit that met a failed save goes on once the edit is saved after all or discarded: the page is
// left and the application ends, the edit written or not.
TEST_F(MainWindowViewTest, QuittingGoesOnOnceTheFailedSaveIsSavedOrDiscarded)
{
    MainWindow window(AppUpdater::shared());
    window.show();
    MainWindowView& view = contentOf(window);
    for (const QString& answer : {QStringLiteral("Try Again"), QStringLiteral("Discard Changes")}) {
        SCOPED_TRACE(answer.toStdString());
        Screenshot& screenshot = addScreenshot();
        QCoreApplication::processEvents();
        AppState::shared().setSelectedID(screenshot.id());
        // The round before left no page, so the session can be null until the new page is there.
        ASSERT_TRUE(QTest::qWaitFor([&] { return view.session() && !view.session()->isLoading(); }, 20'000));
        view.session()->setLayers({rectangle()});
        bool ended = false;
        {
            SideFolderBlocked blocked;
            QuitGuard::shared().run([&] { ended = true; });
            QMessageBox* question = failedSaveQuestion();
            ASSERT_NE(question, nullptr);
            EXPECT_FALSE(ended);
            // The folder is free again before either answer. A discarded edit must therefore stay
            // unwritten although a save would now succeed, and that is what tells the two answers
            // apart in the last check.
            QFile::remove(EditSideFiles::folder());
            click(*question, answer);
        }

        EXPECT_TRUE(QTest::qWaitFor([&] { return ended; }, 20000));
        EXPECT_EQ(view.page(), nullptr);
        EXPECT_EQ(screenshot.editedAt().has_value(), answer == QStringLiteral("Try Again"));
    }
}
