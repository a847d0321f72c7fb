/*
 * Drives the preview panels with real pointer and key input from xdotool, to cover what events
 * sent within the process cannot show: activation, tooltips, clicks passing through, drags and the
 * pixels on the screen. The input travels through the X server and takes effect only when the
 * event loop runs, so the checks poll with QTRY macros or qWaitFor(). Several tests start from
 * shownPreview(), which first parks the pointer in the far corner. The controller is shared by the
 * whole process, so every card shown here is closed or dismissed by the end of its test.
 */
#include "Support/X11TestClient.h"
#include "Support/Xdotool.h"
#include "Tarnel/QuickEdit/HUD.h"
#include "Tarnel/QuickEdit/PreviewThumbnail.h"
#include "Tarnel/QuickEdit/QuickPreviewController.h"
#include "Tarnel/QuickEdit/QuickPreviewView.h"
#include "Tarnel/Shared/QuickPreviewPanel.h"
#include "Tarnel/Storage/LibraryService.h"
#include "Tarnel/Storage/Screenshot.h"

#include <QApplication>
#include <QDrag>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <gtest/gtest.h>

namespace {

// The point is passed on as X pixels without scaling, so it is only right at a scale factor of 1.
// Returns false if xdotool fails.
bool movePointer(QPoint global)
{
    return xdotool({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())});
}

bool click(QPoint global)
{
    // If the move fails there is no click, which would otherwise land wherever the pointer happens
    // to be. Button 1 is the left one.
    return movePointer(global) && xdotool({QStringLiteral("click"), QStringLiteral("1")});
}

QTimer& dismissTimer()
{
    return *QuickPreviewController::shared().findChild<QTimer*>(QStringLiteral("dismissTimer"));
}

// Counts the presses and keys it receives.
class PressTarget : public QWidget
{
public:
    // A plain QWidget takes no focus by default; with this policy a click gives it the keyboard,
    // which the key count depends on.
    PressTarget() { setFocusPolicy(Qt::StrongFocus); }

    int presses = 0;
    int keys = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
    void keyPressEvent(QKeyEvent*) override { ++keys; }
};

// The card of a new screenshot, faded in fully, with the pointer away from it.
QuickPreviewPanel* shownPreview()
{
    QuickPreviewController& controller = QuickPreviewController::shared();
    const QImage image(320, 200, QImage::Format_RGB32);
    Screenshot* screenshot = LibraryService::add(image);
    // A pointer resting where the card appears would hover it at once and stop its timer.
    EXPECT_TRUE(movePointer(QPoint(5, 5)));
    controller.show(*screenshot, image, QGuiApplication::primaryScreen(), QStringLiteral("Saved to library"));
    QuickPreviewPanel* panel = controller.panel();
    // The checks here are not fatal, because ASSERT cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(panel));
    EXPECT_TRUE(QTest::qWaitFor([panel] { return panel->windowOpacity() == 1.0; }));
    return panel;
}

} // namespace

TEST(QuickPreviewControllerX11, ThePointerHoldsTheCardAndItsCloseButtonWorksWithoutActivatingTheApplication)
{
    QuickPreviewController& controller = QuickPreviewController::shared();
    QuickPreviewPanel* panel = nullptr;
    ASSERT_NO_FATAL_FAILURE(panel = shownPreview());

    ASSERT_TRUE(movePointer(panel->geometry().center()));
    // The card learns of the pointer only when the X event is processed, hence the polling.
    QTRY_VERIFY(controller.isHovering());
    EXPECT_FALSE(dismissTimer().isActive());

    const auto* closeButton = panel->findChild<QToolButton*>(QStringLiteral("closeButton"));
    // The close button is shown only while the pointer is on the card, so the card has to be
    // hovered before it can be clicked.
    ASSERT_TRUE(closeButton->isVisible());
    ASSERT_TRUE(click(closeButton->mapToGlobal(closeButton->rect().center())));
    QTRY_COMPARE(controller.panel(), nullptr);
    // Null means that no window of the application became active, neither through the hover nor
    // through the click.
    EXPECT_EQ(QApplication::activeWindow(), nullptr);
}

// The panel is never the active window, where alone Qt would show tooltips.
TEST(QuickPreviewControllerX11, TheCardsTooltipsShowOnHover)
{
    QuickPreviewController& controller = QuickPreviewController::shared();
    QuickPreviewPanel* panel = nullptr;
    ASSERT_NO_FATAL_FAILURE(panel = shownPreview());
    ASSERT_FALSE(panel->isActiveWindow());

    const QStringList tips{QStringLiteral("Double-click to edit, or drag into any app"),
                           QStringLiteral("Copy to clipboard"), QStringLiteral("Show in Quillory")};
    std::vector<const QWidget*> hovered;
    for (const QWidget* widget : panel->findChildren<QWidget*>()) {
        if (tips.contains(widget->toolTip()))
            hovered.push_back(widget);
    }
    // Guards the loop below: a tooltip with changed wording would otherwise just drop out of the
    // list and go untested.
    ASSERT_EQ(hovered.size(), 3u);
    for (const QWidget* widget : hovered) {
        SCOPED_TRACE(widget->toolTip().toStdString());
        ASSERT_FALSE(widget->toolTip().isEmpty());
        ASSERT_TRUE(movePointer(widget->mapToGlobal(widget->rect().center())));

        // The text is compared as well, because the tooltip of the previous widget may still be
        // showing.
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return QToolTip::isVisible() && QToolTip::text() == widget->toolTip(); }));
    }
    controller.dismiss(false);
}

TEST(QuickPreviewControllerX11, ClicksOnTheHUDReachTheWindowBeneath)
{
    PressTarget window;
    // Covers the whole work area, so the window lies beneath the HUD wherever that appears.
    window.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    HUD::show(QStringLiteral("Copied to clipboard"), QStringLiteral("checkmark.circle.fill"), nullptr);
    QuickPreviewPanel* hud = HUD::panel();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(hud));
    ASSERT_TRUE(click(hud->geometry().center()));

    // Exactly one press: the HUD lets the click through and the window gets it once.
    QTRY_COMPARE(window.presses, 1);
}

TEST(QuickPreviewControllerX11, ADragHeldPastTheDismissalAndThroughANewCaptureEndsAtTheRelease)
{
    PressTarget window;
    window.setGeometry(100, 100, 400, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QuickPreviewController& controller = QuickPreviewController::shared();
    const QImage image(320, 200, QImage::Format_RGB32);
    Screenshot* screenshot = LibraryService::add(image);
    ASSERT_TRUE(movePointer(QPoint(5, 5)));
    controller.show(*screenshot, image, QGuiApplication::primaryScreen(), QStringLiteral("Saved to library"));
    // The panel is deleted during the test, and a plain pointer could not tell.
    const QPointer<QuickPreviewPanel> panel = controller.panel();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    QTRY_COMPARE(panel->windowOpacity(), 1.0);
    const QPoint picture = panel->findChild<QuickPreviewView*>()->thumbnail().mapToGlobal(QPoint(40, 40));
    // With this geometry the point is (299, 249), in the middle of the window, which later has to
    // receive a click there.
    const QPoint elsewhere = window.geometry().center();

    // The drag runs its own event loop until the release: these steps run inside it.
    bool heldPastTheDismissal = false;
    bool hiddenButKept = false;
    bool released = false;
    // The timers are set before the button is pressed, because nothing after the start of the drag
    // runs until it ends. This one carries the pointer off the card and over the window.
    QTimer::singleShot(300, [&] { movePointer(elsewhere); });
    // 3800 ms is past the 3000 ms after which a card normally leaves, so a panel still visible
    // here is held by the drag.
    QTimer::singleShot(3800, [&] {
        heldPastTheDismissal = controller.panel() == panel && panel->isVisible();
        // Takes the card away in the middle of the drag, as a new capture would. The panel may be
        // hidden but not yet deleted, since the drag started from a widget inside it.
        controller.dismiss(false);
    });
    QTimer::singleShot(4200, [&] {
        hiddenButKept = panel && !panel->isVisible();
        // Set only if the release really went out; the wait below depends on it.
        released = xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    });
    // Should the drag not end at the release, it is cancelled so that the test can report it.
    QTimer::singleShot(12000, [] { QDrag::cancel(); });
    ASSERT_TRUE(movePointer(picture));
    ASSERT_TRUE(xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}));
    // Moves 30 pixels with the button down, well past Qt's default start distance of 10, so that
    // the press becomes a drag.
    ASSERT_TRUE(movePointer(picture + QPoint(30, 0)));
    // The drag starts and runs inside this wait. The limit of 15 seconds is longer than the 12
    // after which the drag is cancelled, so a stuck drag still ends within the test.
    ASSERT_TRUE(QTest::qWaitFor([&] { return released; }, 15000));

    EXPECT_TRUE(heldPastTheDismissal);
    EXPECT_TRUE(hiddenButKept);
    // Once the drag is over nothing needs the hidden panel and it must be deleted.
    QTRY_VERIFY(panel.isNull());
    // A drag grabs pointer and keyboard; a click and a key that reach the window show that both
    // were given back.
    ASSERT_TRUE(click(elsewhere));
    QTRY_COMPARE(window.presses, 1);
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("a")}));
    QTRY_COMPARE(window.keys, 1);
}

TEST(QuickPreviewControllerX11, PanelsCastAShadowWhileACompositingManagerRunsAndElseShowNoBlackCorners)
{
    // What lies beneath the card's rounded corners.
    QWidget beneath(nullptr, Qt::FramelessWindowHint);
    // White sets the area beneath apart from the black that an uncut corner would show.
    beneath.setPalette(QPalette(Qt::white));
    beneath.setAutoFillBackground(true);
    beneath.setGeometry(QGuiApplication::primaryScreen()->geometry());
    beneath.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&beneath));
    QuickPreviewController& controller = QuickPreviewController::shared();
    QImage image(320, 200, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    Screenshot* screenshot = LibraryService::add(image);
    ASSERT_TRUE(movePointer(QPoint(5, 5)));
    const auto showCard = [&] {
        controller.show(*screenshot, image, QGuiApplication::primaryScreen(),
                        QStringLiteral("Saved to library"));
        QuickPreviewPanel* panel = controller.panel();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(panel));
        EXPECT_TRUE(QTest::qWaitFor([&] { return panel->windowOpacity() == 1.0; }));
        return panel;
    };
    // The screen rectangle of the content alone, which can be compared with and without the shadow
    // margins around it.
    const auto visibleRect = [](QuickPreviewPanel& panel) {
        return QRect(panel.content()->mapToGlobal(QPoint(0, 0)), panel.content()->size());
    };

    // The first card is shown before anyone owns the compositing selection, so it has to be cut to
    // its shape with a mask.
    QuickPreviewPanel* cut = showCard();
    const QRect visible = visibleRect(*cut);
    EXPECT_EQ(cut->geometry(), visible);
    EXPECT_FALSE(cut->mask().isEmpty());
    // Window 0 is the whole screen, so this reads what is really displayed there and not what the
    // card paints. The top left pixel of the card's rectangle lies outside its rounded corner.
    const auto cornerPixel = [&] {
        return QGuiApplication::primaryScreen()
            ->grabWindow(0, visible.x(), visible.y(), 1, 1)
            .toImage()
            .pixel(0, 0);
    };
    QTRY_COMPARE(cornerPixel(), qRgb(255, 255, 255));
    controller.dismiss(false);

    X11TestClient compositor;
    // A compositing manager for screen 0 makes itself known by owning this selection, so owning it
    // is enough to make one appear to run. The client has to live until the end of the test, as
    // the selection is lost with its connection.
    ASSERT_TRUE(compositor.ownSelection("_NET_WM_CM_S0"));
    QuickPreviewPanel* shadowed = showCard();
    EXPECT_TRUE(shadowed->mask().isEmpty());
    EXPECT_EQ(visibleRect(*shadowed), visible);
    EXPECT_EQ(shadowed->geometry(), visible.marginsAdded(shadowed->shadowMargins()));
    // Nothing is really composited here, so the shadow's translucency is read from the widget's
    // own painting and not from the screen.
    const QImage pixels = shadowed->grab().toImage();
    // Four pixels below the card's lower edge, in the panel's coordinates: inside the shadow,
    // where alpha must be neither 0 nor 255.
    const QPoint below = shadowed->mapFromGlobal(QPoint(visible.center().x(), visible.bottom() + 4));
    EXPECT_GT(qAlpha(pixels.pixel(below)), 0);
    EXPECT_LT(qAlpha(pixels.pixel(below)), 255);
    controller.dismiss(false);
}
