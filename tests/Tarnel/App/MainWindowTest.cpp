#include "Tarnel/App/MainWindow.h"

#include "MenuEntries.h"
#include "Tarnel/Settings/AppUpdater.h"

#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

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
              (QStringList{menuEntry("Capture Area", {QKeySequence("Ctrl+Shift+2")}),
                           menuEntry("Capture Window", {QKeySequence("Ctrl+Alt+Shift+2")}),
                           menuEntry("Capture Full Screen", {QKeySequence("Ctrl+Shift+1")})}));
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
    QSignalSpy painted(&window, &MainWindow::firstPainted);

    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(painted.wait(5000));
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
};

TEST_F(MainWindowPlacement, TitledQuilloryWithItsDefaultSizeCentredOnTheScreen)
{
    MainWindow window(AppUpdater::shared());

    window.show();

    EXPECT_EQ(window.windowTitle(), "Quillory");
    EXPECT_EQ(window.size(), QSize(1240, 820));
    EXPECT_EQ(window.geometry().center(), QGuiApplication::primaryScreen()->availableGeometry().center());
}

TEST_F(MainWindowPlacement, ComesBackWhereItWasLeftAcrossHidingAndRestarts)
{
    const QRect place(40, 30, 1100, 700);
    {
        MainWindow window(AppUpdater::shared());
        window.show();
        window.setGeometry(place);
        window.hide();
        window.show();

        EXPECT_EQ(window.geometry(), place);
    }
    MainWindow restarted(AppUpdater::shared());
    restarted.show();

    EXPECT_EQ(restarted.geometry(), place);
}

TEST_F(MainWindowPlacement, PlaceOffEveryScreenGivesTheDefaultSizeCentred)
{
    QSettings().setValue(QLatin1String(MainWindow::placementKey), QRect(-5000, -5000, 1100, 700));
    MainWindow window(AppUpdater::shared());
    window.show();

    EXPECT_EQ(window.size(), MainWindow::defaultSize);
    EXPECT_EQ(window.geometry().center(), QGuiApplication::primaryScreen()->availableGeometry().center());
}
