/*
 * Checks the window list against real windows that a test client makes under a running window
 * manager. The tests change the windows from outside with xdotool and then poll the lister, since
 * the window manager acts on such requests in its own time. Lists are reduced to the windows a
 * test made, so that others on the display don't matter, while the front-to-back order is kept.
 */
#include "Tarnel/Platform/X11WindowLister.h"

#include <algorithm>

#include <QProcess>
#include <gtest/gtest.h>

#include "Support/X11TestClient.h"

namespace {

constexpr QRgb grey = 0xff808080;

// The listed windows among the given ones, in list order.
std::vector<WindowLister::Window> listedAmong(X11WindowLister& lister, const std::vector<quint32>& ids)
{
    std::vector<WindowLister::Window> listed = lister.windows();
    std::erase_if(listed, [&](const WindowLister::Window& window) {
        return std::find(ids.begin(), ids.end(), window.id) == ids.end();
    });
    return listed;
}

std::vector<quint32> idsOf(const std::vector<WindowLister::Window>& windows)
{
    std::vector<quint32> ids;
    for (const WindowLister::Window& window : windows)
        ids.push_back(window.id);
    return ids;
}

// Order counts: the same ids in another sequence keep it waiting, up to 5 seconds.
bool waitUntilListedInOrder(X11WindowLister& lister, const std::vector<quint32>& ids)
{
    return QTest::qWaitFor([&] { return idsOf(listedAmong(lister, ids)) == ids; }, 5000);
}

// ASSERT in a helper leaves just the helper: a failed command marks the test as failed, but the
// test runs on. A program that can't be started gives a negative result and fails here too.
void xdotool(const QStringList& arguments)
{
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), arguments), 0)
        << arguments.join(' ').toStdString();
}

class X11WindowListerTest : public ::testing::Test
{
protected:
    // Stacking by request, minimising, desktops and frames all need a window manager, so it must
    // be up before a test makes its first window.
    void SetUp() override { ASSERT_TRUE(client.waitForWindowManager()); }

    // Three overlapping windows, in the order they were made (the last one in front).
    std::vector<quint32> threeWindows()
    {
        std::vector<quint32> windows;
        for (const int offset : {0, 50, 100})
            windows.push_back(
                client.createWindow({.rect = QRect(100 + offset, 100 + offset, 300, 200), .colour = grey}));
        // The newest window is in front, so the expected list is the reverse of creation. EXPECT
        // is used because ASSERT can't return from a function that has a result.
        EXPECT_TRUE(waitUntilListedInOrder(lister, {windows[2], windows[1], windows[0]}));
        return windows;
    }

    X11TestClient client;
    X11WindowLister lister;
};

} // namespace

TEST_F(X11WindowListerTest, ListsFrontToBackAsRaised)
{
    const std::vector<quint32> windows = threeWindows();

    // From front to back the order goes from 2, 1, 0 to 1, 2, 0 and then to 0, 1, 2, which is the
    // order in which `windows` holds them.
    xdotool({"windowraise", QString::number(windows[1])});
    xdotool({"windowraise", QString::number(windows[0])});

    EXPECT_TRUE(waitUntilListedInOrder(lister, windows));
}

TEST_F(X11WindowListerTest, LeavesOutMinimisedWindowsAndOtherDesktops)
{
    const std::vector<quint32> windows = threeWindows();

    xdotool({"windowminimize", QString::number(windows[1])});
    // xdotool counts desktops from 0, so this is the second one.
    xdotool({"set_desktop_for_window", QString::number(windows[2]), "1"});

    EXPECT_TRUE(waitUntilListedInOrder(lister, {windows[0]}));
}

TEST_F(X11WindowListerTest, FrameIsTheDecoratedWindowEvenPastTheScreensEdge)
{
    const quint32 window = client.createWindow({.rect = QRect(100, 100, 300, 200), .colour = grey});
    // The frame is the window manager's work, so its extents are read after the window has been
    // listed.
    ASSERT_TRUE(waitUntilListedInOrder(lister, {window}));
    const std::optional<QMargins> extents = client.frameExtents(window);
    ASSERT_TRUE(extents.has_value());

    xdotool({"windowmove", QString::number(window), "-50", "300"});

    // The move takes effect later, so the list is fetched anew until the frame's left edge is
    // negative. The size is tested first because listed[0] needs an element, and the last list
    // fetched is kept for the checks below.
    std::vector<WindowLister::Window> listed;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        listed = listedAmong(lister, {window});
        return listed.size() == 1 && listed[0].frame.x() < 0;
    }));
    ASSERT_EQ(listed.size(), 1u);
    // The size must be that of the whole frame, not cut at the screen's edge: with margins of 1
    // left and right, 20 above and 5 below it would be 302x225.
    EXPECT_EQ(listed[0].frame.size(), QSize(300, 200).grownBy(*extents));
}

TEST_F(X11WindowListerTest, LabelsAreClassAndTitleEitherAloneOrEmpty)
{
    const QRect rect(100, 100, 300, 200);
    // WM_CLASS holds two strings, each ended by a zero byte: 6 + 1 + 6 + 1 = 14 bytes. Without the
    // explicit length QByteArray would stop at the first zero. The label uses the second string,
    // with the capital.
    const quint32 both = client.createWindow({.rect = rect,
                                              .colour = grey,
                                              .wmClass = QByteArray("viewer\0Viewer\0", 14),
                                              .title = "Tr\xc3\xa8s"});
    const quint32 titled = client.createWindow({.rect = rect, .colour = grey, .title = "Tr\xc3\xa8s"});
    const quint32 bare = client.createWindow({.rect = rect, .colour = grey});
    // All three share one rectangle, and the last one made is in front, hence bare, titled, both.
    ASSERT_TRUE(waitUntilListedInOrder(lister, {bare, titled, both}));

    const std::vector<WindowLister::Window> listed = listedAmong(lister, {bare, titled, both});

    EXPECT_EQ(listed[0].label, QString());
    EXPECT_EQ(listed[1].label, QStringLiteral("Très"));
    EXPECT_EQ(listed[2].label, QStringLiteral("Viewer — Très"));
}
