/*
 * Drives the sidebar through its row model, its list view and the application state it shares with
 * the rest of the program. Rows are found by title, and a click is made by emitting the list's own
 * signal, so the tests cover the sidebar's answer to a click and not the mouse handling before it.
 * Section, open picture and import flag live in one process-wide object, which the fixture resets
 * before and after each test. Counts come from records added to a test store, and key labels from
 * a set of capture hotkeys that a test can rebind. The last two tests read the drawn pixels of the
 * rows' symbols.
 */
#include "Tarnel/Library/SidebarView.h"

#include "Support/CaptureHotkeys.h"
#include "Tarnel/Library/LibraryTestStore.h"
#include "Tarnel/Library/ScreenshotListModel.h"
#include "Tarnel/Library/SidebarRowDelegate.h"
#include "Tarnel/Shared/AppState.h"
#include "Tarnel/Shared/InterfaceStyle.h"

#include <QCoreApplication>
#include <QListView>
#include <QPushButton>
#include <QStandardItemModel>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

void resetState()
{
    AppState& state = AppState::shared();
    state.setSection(LibrarySection::All);
    state.setSelectedID(std::nullopt);
    state.setShowImport(false);
}

class SidebarViewTest : public ::testing::Test
{
protected:
    void SetUp() override { resetState(); }
    void TearDown() override { resetState(); }

    // The callbacks only note what was asked for; no capture starts and no settings window opens.
    // They hold the fixture's address, so the sidebar must not outlive the test, which keeps it in
    // a local.
    std::unique_ptr<SidebarView> makeSidebar()
    {
        return std::make_unique<SidebarView>(
            list, [this](CaptureMode mode) { started.push_back(mode); }, [this] { ++settingsOpened; },
            capture.hotkeys);
    }

    // Matches the whole title. With no match it reports a failure and gives an invalid index,
    // whose data is empty, so the test goes on without a crash.
    static QModelIndex rowTitled(const SidebarView& sidebar, const QString& title)
    {
        const QList<QStandardItem*> found = sidebar.rows().findItems(title);
        EXPECT_EQ(found.size(), 1) << title.toStdString();
        return found.isEmpty() ? QModelIndex() : found.first()->index();
    }

    // Empty for a row with no trailing text, but also for a missing row; the check in rowTitled()
    // tells the two apart.
    static QString trailing(const SidebarView& sidebar, const QString& title)
    {
        return rowTitled(sidebar, title).data(SidebarRowDelegate::TrailingTextRole).toString();
    }

    static void click(SidebarView& sidebar, const QString& title)
    {
        // Unlike a real click, the bare signal doesn't select the row, so a highlight that moves
        // afterwards was moved by the sidebar itself.
        Q_EMIT sidebar.list().clicked(rowTitled(sidebar, title));
    }

    static QString highlighted(const SidebarView& sidebar)
    {
        const QModelIndexList selected = sidebar.list().selectionModel()->selectedIndexes();
        // Empty unless exactly one row is selected, so comparing with a title also shows that no
        // second row is highlighted.
        return selected.size() == 1 ? selected.first().data().toString() : QString();
    }

    QDateTime now = QDateTime::currentDateTimeUtc();
    LibraryTestStore library;
    // Built from the library's context and thumbnails, so it must stay declared after the library,
    // to be created later and destroyed earlier.
    ScreenshotListModel list{library.context(), library.thumbnails};
    std::vector<CaptureMode> started;
    int settingsOpened = 0;
    CaptureHotkeys capture;
};

} // namespace

TEST_F(SidebarViewTest, RowsInOrderWithKeysAndTooltip)
{
    const auto sidebar = makeSidebar();

    QStringList titles;
    for (int row = 0; row < sidebar->rows().rowCount(); ++row)
        titles << sidebar->rows().item(row)->text();

    // "Library" and "Capture" are rows of the same model, so they have their places in this order
    // and are counted by any row number.
    EXPECT_EQ(titles.join(u'|').toStdString(),
              "Add|Library|All Screenshots|Last 7 Days|Favorites|Trash|Capture|Area|Window|Full Screen");
    EXPECT_EQ(trailing(*sidebar, QStringLiteral("Add")), QStringLiteral("Ctrl+N"));
    EXPECT_EQ(rowTitled(*sidebar, QStringLiteral("Add")).data(Qt::ToolTipRole).toString(),
              QStringLiteral("Add images: choose files, drop them here, or paste with Ctrl+V"));
    EXPECT_EQ(trailing(*sidebar, QStringLiteral("Area")), QStringLiteral("Ctrl+Shift+2"));
    EXPECT_EQ(trailing(*sidebar, QStringLiteral("Window")), QStringLiteral("Ctrl+Alt+Shift+2"));
    EXPECT_EQ(trailing(*sidebar, QStringLiteral("Full Screen")), QStringLiteral("Ctrl+Shift+1"));
    EXPECT_EQ(sidebar->settingsButton().text(), QStringLiteral("Settings"));
    EXPECT_EQ(highlighted(*sidebar), QStringLiteral("All Screenshots"));
}

// The keys the desktop binds now, also after the user changed them there; none where none do.
TEST_F(SidebarViewTest, CaptureRowsFollowTheKeysTheDesktopBinds)
{
    const auto sidebar = makeSidebar();

    // The sidebar already exists, so the labels must follow a change made while it is shown. Here
    // 1 is the Area row's key and 3 the Full Screen row's; the Window row, left alone, keeps its
    // label. An empty trigger leaves no text, not the default key.
    capture.keys->chooseTrigger(1, QStringLiteral("Ctrl+@"));
    capture.keys->chooseTrigger(3, QString());

    EXPECT_EQ(trailing(*sidebar, QStringLiteral("Area")), QStringLiteral("Ctrl+@"));
    EXPECT_EQ(trailing(*sidebar, QStringLiteral("Window")), QStringLiteral("Ctrl+Alt+Shift+2"));
    EXPECT_EQ(trailing(*sidebar, QStringLiteral("Full Screen")), QString());
}

TEST_F(SidebarViewTest, CountsFollowTheRecordsWithoutBadgesForZero)
{
    const auto sidebar = makeSidebar();
    for (const char* title : {"All Screenshots", "Last 7 Days", "Favorites", "Trash"})
        EXPECT_EQ(trailing(*sidebar, QString::fromUtf8(title)), QString()) << title;

    Screenshot* fresh = library.add({.createdAt = now.addSecs(-5)});
    // Dated exactly the section's length before the fixture's clock reading. Time has moved on
    // when the rows are counted, so its age is at least the limit.
    library.add({.createdAt = now.addSecs(-recentSectionSeconds)});
    // A minute past the limit, so it counts under All and Favorites but not as recent. With the
    // two above that makes 3 in all, 1 recent and 1 favourite.
    library.add({.createdAt = now.addSecs(-recentSectionSeconds - 60), .isFavorite = true});
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    struct Expected
    {
        const char* all;
        const char* recent;
        const char* favorites;
        const char* trash;
    };
    const auto expectCounts = [&](Expected expected) {
        EXPECT_EQ(trailing(*sidebar, QStringLiteral("All Screenshots")).toStdString(), expected.all);
        EXPECT_EQ(trailing(*sidebar, QStringLiteral("Last 7 Days")).toStdString(), expected.recent);
        EXPECT_EQ(trailing(*sidebar, QStringLiteral("Favorites")).toStdString(), expected.favorites);
        EXPECT_EQ(trailing(*sidebar, QStringLiteral("Trash")).toStdString(), expected.trash);
    };

    // The one exactly a week old is no longer in "Last 7 Days".
    expectCounts({"3", "1", "1", ""});
    // No events are processed from here on: a change to a record must show in the counts at once,
    // while the records added above were given two turns of the event loop.
    fresh->setIsFavorite(true);
    expectCounts({"3", "1", "2", ""});
    // This record is recent and a favourite, so trashing it takes one from three rows: All goes
    // from 3 to 2, Last 7 Days from 1 to no badge, Favorites from 2 to 1. Only Trash gains.
    fresh->setIsTrashed(true);
    expectCounts({"2", "", "1", "1"});
}

TEST_F(SidebarViewTest, ClickingASectionShowsItAndClosesTheEditorEvenWhenHighlighted)
{
    const auto sidebar = makeSidebar();
    AppState& state = AppState::shared();
    const QUuid open = QUuid::createUuid();

    // The section is already All, so the click brings no change of section; the open picture must
    // be closed all the same.
    state.setSelectedID(open);
    click(*sidebar, QStringLiteral("All Screenshots"));
    EXPECT_EQ(state.section(), LibrarySection::All);
    EXPECT_EQ(state.selectedID(), std::nullopt);

    state.setSelectedID(open);
    click(*sidebar, QStringLiteral("Trash"));
    EXPECT_EQ(state.section(), LibrarySection::Trash);
    EXPECT_EQ(state.selectedID(), std::nullopt);
    EXPECT_EQ(highlighted(*sidebar), QStringLiteral("Trash"));

    // A section chosen elsewhere moves the highlight.
    state.setSection(LibrarySection::Favorites);
    EXPECT_EQ(highlighted(*sidebar), QStringLiteral("Favorites"));
}

TEST_F(SidebarViewTest, CommandRowsActWithoutTouchingSectionOrEditor)
{
    const auto sidebar = makeSidebar();
    AppState& state = AppState::shared();
    state.setSection(LibrarySection::Favorites);
    const QUuid open = QUuid::createUuid();
    state.setSelectedID(open);

    for (const char* title : {"Area", "Window", "Full Screen"})
        click(*sidebar, QString::fromUtf8(title));
    // A click on this row does nothing: the captures stay at three and the import flag stays off.
    click(*sidebar, QStringLiteral("Library"));
    EXPECT_EQ(started, (std::vector{CaptureMode::Area, CaptureMode::Window, CaptureMode::FullScreen}));
    // Looked at before Add is clicked, so that the flag set below can only come from Add.
    EXPECT_FALSE(state.showImport());
    click(*sidebar, QStringLiteral("Add"));
    sidebar->settingsButton().click();

    EXPECT_TRUE(state.showImport());
    EXPECT_EQ(settingsOpened, 1);
    EXPECT_EQ(state.section(), LibrarySection::Favorites);
    EXPECT_EQ(state.selectedID(), open);
    EXPECT_EQ(highlighted(*sidebar), QStringLiteral("Favorites"));
    for (const char* title : {"Add", "Area", "Library"})
        EXPECT_FALSE(rowTitled(*sidebar, QString::fromUtf8(title)).flags() & Qt::ItemIsSelectable) << title;
}

// The highlighted row's symbol is drawn in the selected text's colour, never lost in the highlight.
TEST_F(SidebarViewTest, TheHighlightedRowsSymbolShowsOnTheSelectionColour)
{
    const auto sidebar = makeSidebar();
    sidebar->resize(230, 500);
    // The view has to be laid out and shown before a row has a rectangle to grab.
    sidebar->show();
    AppState::shared().setSection(LibrarySection::Trash);
    const QListView& list = sidebar->list();
    // In the viewport's coordinates, which is why the viewport is grabbed below and not the list.
    const QRect row = list.visualRect(rowTitled(*sidebar, QStringLiteral("Trash")));
    const QColor symbolColour = list.palette().color(QPalette::Active, QPalette::HighlightedText);

    const QImage drawn = const_cast<QWidget*>(list.viewport())->grab(row).toImage();

    // Counts only the square at the row's left end. The title is drawn in the highlight's text
    // colour as well, so counting the whole row would pass even with an invisible symbol.
    int symbolPixels = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        // The symbol leads the row, before its title.
        for (int x = 0; x < row.height(); ++x)
            symbolPixels += drawn.pixelColor(x, y) == symbolColour;
    }
    EXPECT_GT(symbolPixels, 8);
}

// The theme's coloured icons (a red bin, a blue folder) take the text colour like the drawn ones.
TEST_F(SidebarViewTest, EveryRowsSymbolIsInTheTextColour)
{
    const auto sidebar = makeSidebar();
    const QColor text = InterfaceStyle::primary(sidebar->palette());
    for (int row = 0; row < sidebar->rows().rowCount(); ++row) {
        const QStandardItem& item = *sidebar->rows().item(row);
        if (item.icon().isNull())
            continue;
        SCOPED_TRACE(item.text().toStdString());
        // Without premultiplied alpha, a half-transparent pixel keeps its full colour and can be
        // compared with the text's.
        const QImage symbol =
            item.icon().pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32);
        int covered = 0;
        for (int y = 0; y < symbol.height(); ++y) {
            for (int x = 0; x < symbol.width(); ++x) {
                const QColor pixel = symbol.pixelColor(x, y);
                // Faint edge pixels lose precision to premultiplication.
                if (pixel.alpha() < 128)
                    continue;
                ++covered;
                // The three channels may differ by 6 in total, which leaves room for rounding:
                // differences of 2, 2 and 1 make 5 and pass, while one channel off by 7 fails.
                EXPECT_LE(std::abs(pixel.red() - text.red()) + std::abs(pixel.green() - text.green()) +
                              std::abs(pixel.blue() - text.blue()),
                          6)
                    << x << "," << y;
            }
        }
        // A blank symbol would skip every pixel check above and pass unnoticed without this.
        EXPECT_GT(covered, 0);
    }
}
