/*
 * Checks the main window from the outside: the entries of its menu bar, the one signal for its
 * first painted frame, and the place where it opens. The placement tests share one stored
 * rectangle under MainWindow::placementKey, which the fixture removes before and after each of
 * them. Tests whose rectangles need a large screen run their body in a child process, while the
 * parent only checks how the child ended.
 */
#include "Tarnel/App/MainWindow.h"

#include "MenuEntries.h"
#include "Support/TestInChild.h"
#include "Tarnel/Settings/AppUpdater.h"

#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Matches the whole text of a top-level action; the result is null when none matches or the match
// carries no menu.
QMenu* topMenu(const MainWindow& window, const QString& title)
{
    for (QAction* action : window.menuBar()->actions()) {
        if (action->text() == title)
            return action->menu();
    }
    return nullptr;
}

} // namespace

TEST(MainWindow, MenuBarHoldsFileCaptureAndHelpInOrder)
{
    const MainWindow window(AppUpdater::shared());

    QStringList titles;
    for (const QAction* action : window.menuBar()->actions())
        titles << action->text();

    EXPECT_EQ(titles, (QStringList{"File", "Capture", "Help"}));
    EXPECT_EQ(menuEntries(*topMenu(window, "File")),
              (QStringList{menuEntry("Add Image…", {QKeySequence("Ctrl+N")}), "-", settingsEntry(),
                           menuEntry("Quit Quillory", {QKeySequence("Ctrl+Q")})}));
    EXPECT_EQ(menuEntries(*topMenu(window, "Capture")),
              (QStringList{"Capture Area", "Capture Window", "Capture Full Screen"}))
        << "no capture key is bound here, so none is named";
    EXPECT_EQ(
        menuEntries(*topMenu(window, "Help")),
        (QStringList{"Welcome to Quillory", "Contact Support", "-", "About Quillory", "Check for Updates…"}));
    EXPECT_FALSE(menuAction(*topMenu(window, "Help"), "Check for Updates…")->isEnabled())
        << "the updater cannot check yet";
}

// The launch holds back its other work until this signal: it must come, and come once.
TEST(MainWindow, SaysOnceThatItsFirstFrameIsPainted)
{
    MainWindow window(AppUpdater::shared());
    // The spy has to listen before show(), or a frame painted earlier would go uncounted.
    QSignalSpy painted(&window, &MainWindow::firstPainted);

    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(painted.wait(5000));
    // The repaint, and the hiding and showing, each give a reason to paint again; the wait leaves
    // time for a wrong second signal.
    window.repaint();
    window.hide();
    window.show();
    QTest::qWait(100);

    EXPECT_EQ(painted.count(), 1);
}

// Each test starts as on a first launch.
class MainWindowPlacement : public ::testing::Test
{
protected:
    void SetUp() override { QSettings().remove(QLatin1String(MainWindow::placementKey)); }
    void TearDown() override { SetUp(); }

    // The offscreen screen is 800 × 600, smaller than the window's minimum size, so that no place
    // fits it. A test of places that do runs again in a child with a screen of 1920 × 1080, and
    // goes on only there.
    static bool onADesktopSizedScreen()
    {
        // The child goes on with the test body; the parent starts the child and returns false, so
        // the caller must return at once.
        if (runningInChild())
            return true;
        QTemporaryFile configuration;
        EXPECT_TRUE(configuration.open());
        configuration.write(R"({"windowFrameMargins": false,
                                 "screens": [{"name": "desktop", "x": 0, "y": 0, "width": 1920, "height": 1080,
                                              "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
        // The child opens the file by name while this object still holds it, so buffered bytes
        // must be written out first.
        configuration.flush();
        const ChildRun run =
            runCurrentTestInChild({}, {QStringLiteral("-platform"),
                                       QStringLiteral("offscreen:configfile=") + configuration.fileName()});
        EXPECT_EQ(run.status, QProcess::NormalExit) << run.output.toStdString();
        EXPECT_EQ(run.code, 0) << run.output.toStdString();
        return false;
    }
};

TEST_F(MainWindowPlacement, TitledQuilloryWithItsDefaultSizeCentredOnTheScreen)
{
    MainWindow window(AppUpdater::shared());

    window.show();

    EXPECT_EQ(window.windowTitle(), "Quillory");
    EXPECT_EQ(window.size(), QSize(1240, 820));
    // On the 800 × 600 screen the window reaches past the edges: 1240 × 820 centred there starts
    // at (-220, -110).
    EXPECT_EQ(window.geometry().center(), QGuiApplication::primaryScreen()->availableGeometry().center());
}

TEST_F(MainWindowPlacement, ComesBackWhereItWasLeftAcrossHidingAndRestarts)
{
    if (!onADesktopSizedScreen())
        return;
    const QRect place(40, 30, 1100, 700);
    {
        MainWindow window(AppUpdater::shared());
        window.show();
        window.setGeometry(place);
        window.hide();
        window.show();

        EXPECT_EQ(window.geometry(), place);
    }
    // The first window is destroyed by now, as between two launches, so the place must come from
    // something that outlives it.
    MainWindow restarted(AppUpdater::shared());
    restarted.show();

    EXPECT_EQ(restarted.geometry(), place);
}

TEST_F(MainWindowPlacement, PlaceOffEveryScreenGivesTheDefaultSizeCentred)
{
    // This rectangle ends at x = -3901 and y = -4301, so it touches no screen of either size and
    // the test needs no child.
    QSettings().setValue(QLatin1String(MainWindow::placementKey), QRect(-5000, -5000, 1100, 700));
    MainWindow window(AppUpdater::shared());
    window.show();

    EXPECT_EQ(window.size(), MainWindow::defaultSize);
    EXPECT_EQ(window.geometry().center(), QGuiApplication::primaryScreen()->availableGeometry().center());
}

TEST_F(MainWindowPlacement, PlaceThatDoesNotFitItsScreenIsMadeToFitIt)
{
    if (!onADesktopSizedScreen())
        return;
    ASSERT_EQ(QGuiApplication::primaryScreen()->availableGeometry(), QRect(0, 0, 1920, 1080));
    struct Case
    {
        QRect stored;
        QRect placed;
    };
    // The size is cut to the screen and the position moved just far enough: 2500 wide becomes 1920
    // at x = 0; 1100 × 700 at (1200, 700) would end at 2300 and 1400, so it moves to 1920 - 1100 =
    // 820 and 1080 - 700 = 380. The last place fits and stays.
    const Case cases[] = {
        {QRect(-16000, -16000, 32767, 32767), QRect(0, 0, 1920, 1080)},
        {QRect(-300, 200, 2500, 700), QRect(0, 200, 1920, 700)},
        {QRect(1200, 700, 1100, 700), QRect(820, 380, 1100, 700)},
        {QRect(800, 300, 1100, 700), QRect(800, 300, 1100, 700)},
    };
    for (const Case& c : cases) {
        QSettings().setValue(QLatin1String(MainWindow::placementKey), c.stored);
        MainWindow window(AppUpdater::shared());

        window.show();

        EXPECT_EQ(window.geometry(), c.placed) << c.stored.width() << "×" << c.stored.height();
    }
}
