/*
 * Tests the rules that decide which X11 windows are offered, under what label and with what frame,
 * using plain structs filled by hand, so no X server is asked. The first tests take
 * X11ClientWindow's rules one at a time: type, visibility, frame and label. The last passes a
 * mixed list to X11WindowLister::offered, where these rules act together and the order must
 * survive.
 */
#include "Tarnel/Platform/X11ClientWindow.h"

#include <gtest/gtest.h>

#include "Tarnel/Platform/X11WindowLister.h"

namespace {

using Type = X11ClientWindow::Type;

// Gives a window that passes each filter as it stands, at (100, 100) and 400 by 300. Tests change
// just the fields they are about, and the expected frames are worked out from this rectangle.
X11ClientWindow shownWindow(quint32 id = 1)
{
    X11ClientWindow window;
    window.id = id;
    window.viewable = true;
    window.clientRect = QRect(100, 100, 400, 300);
    return window;
}

} // namespace

TEST(X11ClientWindow, OrdinaryWindowsAreNormalDialogsOrUntyped)
{
    struct Case
    {
        std::optional<Type> type;
        bool ordinary;
    };
    for (const Case& c : {Case{std::nullopt, true}, Case{Type::Normal, true}, Case{Type::Dialog, true},
                          Case{Type::Other, false}}) {
        X11ClientWindow window = shownWindow();
        window.type = c.type;
        // An untyped window is shown as -1 in the failure message.
        EXPECT_EQ(window.isOrdinary(), c.ordinary) << (c.type ? int(*c.type) : -1);
    }
}

TEST(X11ClientWindow, ShownMeansViewableNotMinimisedAndOnTheCurrentDesktop)
{
    struct Case
    {
        const char* what;
        bool viewable;
        bool hidden;
        std::optional<quint32> desktop;
        std::optional<quint32> currentDesktop;
        bool shown;
    };
    // A missing desktop, on the window or for the session, must not hide a window. Being unmapped
    // or minimised hides it even on the current desktop.
    const Case cases[] = {
        {"current desktop", true, false, 2, 2, true},
        {"other desktop", true, false, 1, 2, false},
        {"every desktop", true, false, X11ClientWindow::allDesktops, 2, true},
        {"no desktop given", true, false, std::nullopt, 2, true},
        {"no current desktop known", true, false, 1, std::nullopt, true},
        {"unmapped", false, false, 2, 2, false},
        {"minimised", true, true, 2, 2, false},
    };
    for (const Case& c : cases) {
        X11ClientWindow window = shownWindow();
        window.viewable = c.viewable;
        window.hidden = c.hidden;
        window.desktop = c.desktop;
        EXPECT_EQ(window.isShownOn(c.currentDesktop), c.shown) << c.what;
    }
}

TEST(X11ClientWindow, FrameAddsDecorationsAndRemovesTheClientSideShadow)
{
    X11ClientWindow decorated = shownWindow();
    // The values come as left, right, top, bottom, whereas QMargins takes left, top, right,
    // bottom. Here x = 100 - 1, y = 100 - 20, width = 400 + 1 + 2 and height = 300 + 20 + 3.
    decorated.frameExtents = X11ClientWindow::extents({1, 2, 20, 3});
    EXPECT_EQ(decorated.frame(), QRect(99, 80, 403, 323));

    X11ClientWindow clientSide = shownWindow();
    // A shadow shrinks the rectangle instead: x = 100 + 10, y = 100 + 8, width = 400 - 10 - 12 and
    // height = 300 - 8 - 14.
    clientSide.clientSideShadow = X11ClientWindow::extents({10, 12, 8, 14});
    EXPECT_EQ(clientSide.frame(), QRect(110, 108, 378, 278));

    // Fewer than four values give no margins at all, not a partial set.
    EXPECT_EQ(X11ClientWindow::extents({1, 2, 3}), QMargins());
    // Each value is capped at 65535, so huge ones cannot turn negative as an int.
    EXPECT_EQ(X11ClientWindow::extents({0xffffffff, 0, 0, 70000}), QMargins(0xffff, 0, 0, 0xffff));
}

TEST(X11ClientWindow, LabelJoinsTheClassAndTheTitleThatArePresent)
{
    struct Case
    {
        QByteArray wmClass;
        QByteArray netWmName;
        QByteArray wmName;
        bool wmNameIsUtf8;
        QString label;
    };
    // Lengths are passed where the bytes contain zeros, which would otherwise end the text early:
    // "editor", "Editor" and their two terminators make 14. The label takes the second string of
    // the class, so an instance alone adds nothing. wmName counts when netWmName is empty, and its
    // flag decides whether a byte such as 0xe9 is read as Latin-1.
    const Case cases[] = {
        {QByteArray("editor\0Editor\0", 14), "Notes \xe2\x80\x94 draft", "ignored", false,
         QStringLiteral("Editor — Notes — draft")},
        {QByteArray(), "Title only", QByteArray(), false, QStringLiteral("Title only")},
        {QByteArray("term\0Term\0", 10), QByteArray(), QByteArray(), false, QStringLiteral("Term")},
        {QByteArray(), QByteArray(), QByteArray(), false, QString()},
        {QByteArray("only-instance", 13), QByteArray(), QByteArray(), false, QString()},
        {QByteArray(), QByteArray(), "Caf\xe9", false, QStringLiteral("Café")},
        {QByteArray(), QByteArray(), "Caf\xc3\xa9", true, QStringLiteral("Café")},
        {QByteArray(), "bad \xff byte", QByteArray(), false, QStringLiteral("bad \uFFFD byte")},
        {QByteArray(), QByteArray("cut\0after", 9), QByteArray(), false, QStringLiteral("cut")},
    };
    for (const Case& c : cases) {
        X11ClientWindow window = shownWindow();
        window.wmClass = c.wmClass;
        window.netWmName = c.netWmName;
        window.wmName = c.wmName;
        window.wmNameIsUtf8 = c.wmNameIsUtf8;
        EXPECT_EQ(window.label(), c.label) << c.label.toStdString();
    }
}

TEST(X11WindowLister, OffersOrdinaryShownWindowsInTheirOrder)
{
    X11ClientWindow front = shownWindow(1);
    front.netWmName = "Front";
    X11ClientWindow dock = shownWindow(2);
    dock.type = Type::Other;
    X11ClientWindow minimised = shownWindow(3);
    minimised.hidden = true;
    X11ClientWindow elsewhere = shownWindow(4);
    // Desktop 5 differs from the current desktop 0 passed below. The windows that are offered name
    // no desktop, which counts as shown.
    elsewhere.desktop = 5;
    X11ClientWindow shadowOnly = shownWindow(5);
    // Shadows of 300 on the left and right exceed the width of 400, so no frame is left to offer.
    shadowOnly.clientSideShadow = X11ClientWindow::extents({300, 300, 0, 0});
    X11ClientWindow back = shownWindow(6);
    back.frameExtents = X11ClientWindow::extents({1, 1, 1, 1});

    const std::vector<WindowLister::Window> offered =
        X11WindowLister::offered({front, dock, minimised, elsewhere, shadowOnly, back}, 0);

    // Four of the six windows drop out for four different reasons, and the first and last keep
    // their order.
    ASSERT_EQ(offered.size(), 2u);
    EXPECT_EQ(offered[0].id, 1u);
    EXPECT_EQ(offered[0].label, QStringLiteral("Front"));
    EXPECT_EQ(offered[0].frame, QRect(100, 100, 400, 300));
    EXPECT_EQ(offered[1].id, 6u);
    // One pixel of decoration on each side moves the corner to 99 and adds 2 to the width and
    // height.
    EXPECT_EQ(offered[1].frame, QRect(99, 99, 402, 302));
}
