// The real program under the test's window manager: one instance per user, a main window that
// closing hides, the quit command, and captures from the global hot keys and the command line.
#include "Support/ApplicationSettings.h"
#include "Support/QuilloryProcess.h"
#include "Support/X11TestClient.h"
#include "Support/Xdotool.h"
#include "Tarnel/Storage/FileService.h"

#include <QDir>
#include <QImage>
#include <QSettings>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

constexpr int windowTimeoutMs = 20000;

class CorvaneAppTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_display.waitForWindowManager());
        // Onboarding would sit over the main window and hold its close button and keys.
        useApplicationSettings();
        QSettings().setValue(QStringLiteral("hasCompletedOnboarding"), true);
    }

    std::vector<quint32> mainWindows() { return m_display.managedWindows("Quillory"); }
    bool waitForMainWindows(std::size_t count)
    {
        return QTest::qWaitFor([&] { return mainWindows().size() == count; }, windowTimeoutMs);
    }
    // The overlay covers the screen and holds the keyboard, so a drag or Esc reaches it.
    bool frozenScreenIsUp() { return m_display.screenIsCoveredByOverlay() && m_display.keyboardIsHeld(); }

    X11TestClient m_display;
};

// The pictures in the picture folder, oldest first.
QStringList pictures()
{
    QDir folder(FileService::shared().saveDirectory());
    QStringList paths;
    for (const QString& name :
         folder.entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Time | QDir::Reversed))
        paths << folder.filePath(name);
    return paths;
}

bool waitForPictures(qsizetype count)
{
    return QTest::qWaitFor([&] { return pictures().size() == count; }, windowTimeoutMs);
}

} // namespace

TEST_F(CorvaneAppTest, ClosingHidesTheWindowAndASecondLaunchShowsItAgain)
{
    QuilloryProcess first;
    ASSERT_TRUE(waitForMainWindows(1));

    m_display.closeWindow(mainWindows().front());
    ASSERT_TRUE(waitForMainWindows(0));
    QTest::qWait(200);
    ASSERT_TRUE(first.isRunning());

    QuilloryProcess second;
    EXPECT_TRUE(second.finishesSuccessfully());
    EXPECT_TRUE(waitForMainWindows(1));
    EXPECT_TRUE(first.isRunning());
}

TEST_F(CorvaneAppTest, QuitEndsTheApplication)
{
    QuilloryProcess quillory;
    ASSERT_TRUE(waitForMainWindows(1));

    ASSERT_TRUE(
        xdotool({"windowactivate", "--sync", QString::number(mainWindows().front()), "key", "ctrl+q"}));

    EXPECT_TRUE(quillory.finishesSuccessfully());
}

TEST_F(CorvaneAppTest, AKilledInstanceDoesNotStopTheNextLaunch)
{
    {
        QuilloryProcess killed;
        ASSERT_TRUE(waitForMainWindows(1));
        killed.process().kill();
        ASSERT_TRUE(killed.process().waitForFinished());
    }
    ASSERT_TRUE(waitForMainWindows(0));

    QuilloryProcess next;

    EXPECT_TRUE(waitForMainWindows(1));
    EXPECT_TRUE(next.isRunning());
}

TEST_F(CorvaneAppTest, LaunchesStartedTogetherLeaveOneInstance)
{
    std::vector<std::unique_ptr<QuilloryProcess>> launches;
    for (int i = 0; i < 3; ++i)
        launches.push_back(std::make_unique<QuilloryProcess>());

    ASSERT_TRUE(waitForMainWindows(1));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return std::count_if(launches.begin(), launches.end(),
                                 [](const auto& launch) { return launch->isRunning(); }) == 1;
        },
        windowTimeoutMs));
    for (const auto& launch : launches) {
        if (!launch->isRunning()) {
            EXPECT_TRUE(launch->finishesSuccessfully());
        }
    }
    QTest::qWait(500);
    EXPECT_EQ(mainWindows().size(), 1u);
}

TEST_F(CorvaneAppTest, HotKeysCaptureTheScreenAndAnArea)
{
    QuilloryProcess quillory;
    ASSERT_TRUE(waitForMainWindows(1));

    ASSERT_TRUE(xdotool({"key", "ctrl+shift+1"}));
    ASSERT_TRUE(waitForPictures(1));
    EXPECT_EQ(QImage(pictures().back()).size(), QSize(1920, 1080));

    // The frozen screen holds the keyboard while it is up. The keys are let go only then, as a
    // person does: the next press must still start a capture.
    ASSERT_TRUE(xdotool({"keydown", "ctrl+shift+2"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return frozenScreenIsUp(); }, windowTimeoutMs));
    ASSERT_TRUE(xdotool({"keyup", "ctrl+shift+2"}));
    ASSERT_TRUE(
        xdotool({"mousemove", "100", "100", "mousedown", "1", "mousemove", "399", "299", "mouseup", "1"}));
    ASSERT_TRUE(waitForPictures(2));
    EXPECT_EQ(QImage(pictures().back()).size(), QSize(300, 200));

    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_display.keyboardIsHeld(); }, windowTimeoutMs));
    ASSERT_TRUE(xdotool({"key", "ctrl+shift+2"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return frozenScreenIsUp(); }, windowTimeoutMs));
    ASSERT_TRUE(xdotool({"key", "Escape"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !m_display.keyboardIsHeld(); }, windowTimeoutMs));
    QTest::qWait(500);
    EXPECT_EQ(pictures().size(), 2);
    EXPECT_TRUE(quillory.isRunning());
}

TEST_F(CorvaneAppTest, ALaunchWithACaptureHandsItToTheRunningInstance)
{
    QuilloryProcess running;
    ASSERT_TRUE(waitForMainWindows(1));

    QuilloryProcess screen({}, {QStringLiteral("--capture"), QStringLiteral("screen")});
    EXPECT_TRUE(screen.finishesSuccessfully());
    ASSERT_TRUE(waitForPictures(1));
    EXPECT_EQ(QImage(pictures().back()).size(), QSize(1920, 1080));

    QuilloryProcess area({}, {QStringLiteral("--capture=area")});
    EXPECT_TRUE(area.finishesSuccessfully());
    ASSERT_TRUE(QTest::qWaitFor([&] { return frozenScreenIsUp(); }, windowTimeoutMs));
    ASSERT_TRUE(xdotool({"key", "Escape"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !m_display.keyboardIsHeld(); }, windowTimeoutMs));
    EXPECT_TRUE(running.isRunning());
    EXPECT_EQ(pictures().size(), 1);
}

TEST_F(CorvaneAppTest, ALaunchWithACaptureAndNoInstanceStartsQuilloryAndThenTheCapture)
{
    QuilloryProcess launch({}, {QStringLiteral("--capture"), QStringLiteral("screen")});
    ASSERT_TRUE(waitForPictures(1));
    // The main window, which would have been in the picture, is not shown; the next launch shows it.
    EXPECT_TRUE(mainWindows().empty());
    EXPECT_TRUE(launch.isRunning());

    QuilloryProcess next;
    EXPECT_TRUE(next.finishesSuccessfully());
    EXPECT_TRUE(waitForMainWindows(1));
}
