// The real program under the test's window manager: one instance per user, a main window that
// closing hides, and the quit command.
#include "Support/QuilloryProcess.h"
#include "Support/X11TestClient.h"

#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

constexpr int windowTimeoutMs = 20000;

class CorvaneAppTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_display.waitForWindowManager()); }

    std::vector<quint32> mainWindows() { return m_display.managedWindows("Quillory"); }
    bool waitForMainWindows(std::size_t count)
    {
        return QTest::qWaitFor([&] { return mainWindows().size() == count; }, windowTimeoutMs);
    }

    X11TestClient m_display;
};

bool xdotool(const QStringList& arguments)
{
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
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
