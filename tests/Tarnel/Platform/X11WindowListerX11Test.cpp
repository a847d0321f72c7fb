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

bool waitUntilListedInOrder(X11WindowLister& lister, const std::vector<quint32>& ids)
{
    return QTest::qWaitFor([&] { return idsOf(listedAmong(lister, ids)) == ids; }, 5000);
}

void xdotool(const QStringList& arguments)
{
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), arguments), 0) << arguments.join(' ').toStdString();
}

} // namespace

TEST(X11WindowLister, ListsFrontToBackAsRaised)
{
    X11TestClient client;
    ASSERT_TRUE(client.waitForWindowManager());
    X11WindowLister lister;
    const quint32 a = client.createWindow({.rect = QRect(100, 100, 300, 200), .colour = grey});
    const quint32 b = client.createWindow({.rect = QRect(150, 150, 300, 200), .colour = grey});
    const quint32 c = client.createWindow({.rect = QRect(200, 200, 300, 200), .colour = grey});
    ASSERT_TRUE(waitUntilListedInOrder(lister, {c, b, a}));

    xdotool({"windowraise", QString::number(b)});
    xdotool({"windowraise", QString::number(a)});

    EXPECT_TRUE(waitUntilListedInOrder(lister, {a, b, c}));
}

TEST(X11WindowLister, LeavesOutMinimisedWindowsAndOtherDesktops)
{
    X11TestClient client;
    ASSERT_TRUE(client.waitForWindowManager());
    X11WindowLister lister;
    const quint32 shown = client.createWindow({.rect = QRect(100, 100, 300, 200), .colour = grey});
    const quint32 minimised = client.createWindow({.rect = QRect(150, 150, 300, 200), .colour = grey});
    const quint32 elsewhere = client.createWindow({.rect = QRect(200, 200, 300, 200), .colour = grey});
    ASSERT_TRUE(waitUntilListedInOrder(lister, {elsewhere, minimised, shown}));

    xdotool({"windowminimize", QString::number(minimised)});
    xdotool({"set_desktop_for_window", QString::number(elsewhere), "1"});

    EXPECT_TRUE(waitUntilListedInOrder(lister, {shown}));
}

TEST(X11WindowLister, FrameIsTheDecoratedWindowEvenPastTheScreensEdge)
{
    X11TestClient client;
    ASSERT_TRUE(client.waitForWindowManager());
    X11WindowLister lister;
    const quint32 window = client.createWindow({.rect = QRect(100, 100, 300, 200), .colour = grey});
    ASSERT_TRUE(waitUntilListedInOrder(lister, {window}));
    const std::optional<QMargins> extents = client.frameExtents(window);
    ASSERT_TRUE(extents.has_value());

    xdotool({"windowmove", QString::number(window), "-50", "300"});

    std::vector<WindowLister::Window> listed;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        listed = listedAmong(lister, {window});
        return listed.size() == 1 && listed[0].frame.x() < 0;
    }));
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].frame.size(), QSize(300, 200).grownBy(*extents));
}

TEST(X11WindowLister, LabelsAreClassAndTitleEitherAloneOrEmpty)
{
    X11TestClient client;
    ASSERT_TRUE(client.waitForWindowManager());
    X11WindowLister lister;
    const QRect rect(100, 100, 300, 200);
    const quint32 both = client.createWindow(
        {.rect = rect, .colour = grey, .wmClass = QByteArray("viewer\0Viewer\0", 14), .title = "Tr\xc3\xa8s"});
    const quint32 titled = client.createWindow({.rect = rect, .colour = grey, .title = "Tr\xc3\xa8s"});
    const quint32 bare = client.createWindow({.rect = rect, .colour = grey});
    ASSERT_TRUE(waitUntilListedInOrder(lister, {bare, titled, both}));

    const std::vector<WindowLister::Window> listed = listedAmong(lister, {bare, titled, both});

    EXPECT_EQ(listed[0].label, QString());
    EXPECT_EQ(listed[1].label, QStringLiteral("Très"));
    EXPECT_EQ(listed[2].label, QStringLiteral("Viewer — Très"));
}
