// Bringing a window forward while another program's window has the focus.
#include "Support/X11TestClient.h"
#include "Tarnel/Platform/X11WindowActivation.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

TEST(X11WindowActivation, BringsOurWindowForwardOverAnotherProgramsWindow)
{
    X11TestClient other;
    // Without a window manager nobody would pass the focus between the windows, and the waits
    // below would fail.
    ASSERT_TRUE(other.waitForWindowManager());
    QWidget ours;
    ours.setWindowTitle(QStringLiteral("ours"));
    ours.resize(300, 200);
    ours.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&ours));
    other.createWindow({.rect = QRect(50, 50, 400, 300), .title = "other"});
    // activeWindow() is null once no window of this application has the focus. Without this wait
    // the last check could pass merely because our window had never lost it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == nullptr; }, 3000));

    X11WindowActivation().bringForward(ours);

    EXPECT_TRUE(QTest::qWaitForWindowActive(&ours));
}

TEST(X11WindowActivation, ShowsAHiddenWindowAgain)
{
    QWidget ours;
    ours.resize(300, 200);
    ours.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&ours));
    ours.hide();

    // Activation alone is not enough for a hidden window; it has to be shown first.
    X11WindowActivation().bringForward(ours);

    EXPECT_TRUE(ours.isVisible());
    EXPECT_TRUE(QTest::qWaitForWindowActive(&ours));
}
