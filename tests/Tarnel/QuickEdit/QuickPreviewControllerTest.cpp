/*
 * Tests the shared preview controller within the process: hover events are sent to the widgets,
 * fades are run to their end and the dismiss timer is read or restarted, so hardly any real time
 * passes. Each test shows a card or a message through the controller and then looks at
 * controller.panel(), which is null once the panel is dismissed. Controller, application state,
 * clipboard and HUD are shared by the whole process, so the fixture resets what it installs, and
 * tests set up or compare against the state they depend on. The last test runs card, message and
 * HUD with and without a compositing manager.
 */
#include "Tarnel/QuickEdit/QuickPreviewController.h"

#include "Support/FakeCompositingManager.h"
#include "Tarnel/Platform/ActivationPolicy.h"
#include "Tarnel/QuickEdit/HUD.h"
#include "Tarnel/QuickEdit/HUDView.h"
#include "Tarnel/QuickEdit/MessageView.h"
#include "Tarnel/QuickEdit/PreviewThumbnail.h"
#include "Tarnel/QuickEdit/QuickPreviewView.h"
#include "Tarnel/Shared/AppState.h"
#include "Tarnel/Shared/QuickEditor.h"
#include "Tarnel/Shared/QuickPreviewPanel.h"
#include "Tarnel/Storage/LibraryService.h"
#include "Tarnel/Storage/Screenshot.h"

#include <QAbstractAnimation>
#include <QClipboard>
#include <QCursor>
#include <QEnterEvent>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Takes the place of the real quick editor: it notes the ids it is asked to open, in order and
// with repeats, and opens no window.
class RecordingEditor : public QuickEditor
{
public:
    void open(Screenshot& screenshot, const QImage&) override { opened << screenshot.id(); }

    QList<QUuid> opened;
};

QImage testImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(qRgb(40, 120, 200));
    return image;
}

QTimer& dismissTimer()
{
    // Reached by object name as a child of the controller, so renaming the timer there breaks
    // these tests.
    return *QuickPreviewController::shared().findChild<QTimer*>(QStringLiteral("dismissTimer"));
}

// Delivers the event directly and returns after it is handled, so callers can check its effect on
// the next line. The real pointer does not move.
void hover(QWidget& view, bool entering)
{
    if (entering) {
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(&view, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&view, &leave);
    }
}

// Runs the panel's fade-in to its end without waiting for it.
void finishFadeIn(QWidget& panel)
{
    // Setting the time to the total duration applies the end values and stops a running animation.
    // Only direct children are taken, so animations of widgets inside the panel are left alone.
    for (QAbstractAnimation* animation : panel.findChildren<QAbstractAnimation*>(Qt::FindDirectChildrenOnly))
        animation->setCurrentTime(animation->totalDuration());
}

class QuickPreviewControllerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QuickEditor::setShared(&editor);
        image = testImage(400, 100);
        screenshot = LibraryService::add(image);
    }
    void TearDown() override
    {
        // The controller outlives the fixture, so a panel or a running timer left here would reach
        // into the next test.
        controller.dismiss(false);
        // The editor is a member of this fixture and is destroyed with it; the shared pointer must
        // not outlast it.
        QuickEditor::setShared(nullptr);
        // Drops a callback that may have captured a local variable of the finished test by
        // reference.
        AppState::shared().setOpenMainWindow({});
    }

    // Only valid while a card is shown: with a message or no panel there is nothing to
    // dereference.
    QuickPreviewView& card() const { return *controller.panel()->findChild<QuickPreviewView*>(); }
    QToolButton& button(const QString& help) const
    {
        for (QToolButton* button : card().findChildren<QToolButton*>()) {
            if (button->toolTip() == help)
                return *button;
        }
        // A reference cannot be null, so a missing button is raised as an exception, which
        // GoogleTest reports as a failure of the test.
        throw std::runtime_error("no such button");
    }
    void showCard() { controller.show(*screenshot, image, QGuiApplication::primaryScreen(), caption); }

    QuickPreviewController& controller = QuickPreviewController::shared();
    RecordingEditor editor;
    QImage image;
    Screenshot* screenshot = nullptr;
    const QString caption = QStringLiteral("Saved and copied to clipboard");
};

} // namespace

TEST_F(QuickPreviewControllerTest, CardRisesIntoTheBottomRightCornerAndLeavesAfterThreeSeconds)
{
    showCard();

    QuickPreviewPanel* panel = controller.panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->width(), 300);
    const QRect frame = QGuiApplication::primaryScreen()->availableGeometry();
    // QRect::right() is the last pixel inside, one less than x + width, hence the + 1. On a work
    // area 1920 wide that starts at 0 the card's left edge is 1919 + 1 - 300 - 20 = 1600, which
    // leaves a gap of 20 pixels.
    const QPoint target(frame.right() + 1 - 300 - 20, frame.bottom() + 1 - panel->height() - 20);
    // Checked before the event loop runs again, while the panel is still at its starting place 16
    // pixels below the target.
    EXPECT_EQ(panel->pos(), target + QPoint(0, 16));
    finishFadeIn(*panel);
    EXPECT_EQ(panel->pos(), target);
    EXPECT_DOUBLE_EQ(panel->windowOpacity(), 1.0);

    EXPECT_TRUE(dismissTimer().isActive());
    EXPECT_TRUE(dismissTimer().isSingleShot());
    EXPECT_EQ(dismissTimer().interval(), 3000);
    // Restarts the timer with no delay, so its timeout is exercised without waiting for three
    // seconds.
    dismissTimer().start(0);
    // Dismissal has two stages: the controller gives up the panel first, and the widget itself is
    // deleted after it has faded out.
    QTRY_COMPARE(controller.panel(), nullptr);
    const QPointer<QuickPreviewPanel> fading(panel);
    QTRY_VERIFY(fading.isNull());
}

TEST_F(QuickPreviewControllerTest, CardShowsThePictureFittedAndTheCaption)
{
    showCard();
    // 400 by 100 fitted to a width of 276 gives a height of 100 * 276 / 400 = 69.
    EXPECT_EQ(card().thumbnail().size(), QSize(276, 69));
    const QLabel* captionLabel = card().findChild<QLabel*>();
    ASSERT_NE(captionLabel, nullptr);
    EXPECT_EQ(captionLabel->text(), caption);
    // On one line across the card, not squeezed.
    EXPECT_EQ(captionLabel->width(), 276);
    // A label lower than the height it needs at this width would cut off its text.
    EXPECT_GE(captionLabel->height(), captionLabel->heightForWidth(276));

    const QImage pixels = card().grab().toImage();
    const QPoint inPicture = card().thumbnail().geometry().center();
    EXPECT_EQ(QColor(pixels.pixel(inPicture)), QColor(40, 120, 200));
    // The top left pixel lies outside the rounded corner and must stay transparent.
    EXPECT_EQ(qAlpha(pixels.pixel(0, 0)), 0);
}

TEST_F(QuickPreviewControllerTest, IconOnlyButtonsAreNamedForTooltipsAndAssistiveTools)
{
    showCard();

    QStringList names;
    for (const QToolButton* button : card().findChildren<QToolButton*>()) {
        EXPECT_EQ(button->accessibleName(), button->toolTip());
        names << button->toolTip();
    }
    // findChildren() follows the widget tree; sorting makes the comparison independent of the
    // layout order.
    names.sort();
    EXPECT_EQ(names, (QStringList{"Close", "Copy to clipboard", "Show in Quillory"}));
}

TEST_F(QuickPreviewControllerTest, ANewCardOrMessageReplacesTheShownOneAtOnce)
{
    showCard();
    const QPointer<QuickPreviewPanel> card(controller.panel());
    // Shortened so that the check below can tell a restarted timer from one that merely kept
    // running, which would have 100 ms left at most.
    dismissTimer().start(100);

    controller.showMessage(QStringLiteral("Capture failed: no display"), nullptr);
    const QPointer<QuickPreviewPanel> message(controller.panel());
    // The replaced panel may still await its deletion; what counts is that it is no longer seen.
    EXPECT_TRUE(card.isNull() || !card->isVisible());
    ASSERT_NE(message->findChild<MessageView*>(), nullptr);
    EXPECT_EQ(message->findChild<MessageView*>()->text(), QStringLiteral("Capture failed: no display"));
    // A restart gives 3000 ms; the margin of 500 ms allows for a slow machine.
    EXPECT_GT(dismissTimer().remainingTime(), 2500);

    showCard();
    EXPECT_TRUE(message.isNull() || !message->isVisible());
    EXPECT_NE(controller.panel()->findChild<QuickPreviewView*>(), nullptr);
}

TEST_F(QuickPreviewControllerTest, ThePointerOnTheCardHoldsItAndLeavingStartsTheFullTimeAgain)
{
    showCard();
    // findChild() finds hidden widgets too, so the button can be held before the pointer brings it
    // up.
    QToolButton& closeButton = *card().findChild<QToolButton*>(QStringLiteral("closeButton"));
    EXPECT_FALSE(closeButton.isVisible());

    hover(card(), true);
    EXPECT_TRUE(controller.isHovering());
    EXPECT_FALSE(dismissTimer().isActive());
    EXPECT_TRUE(closeButton.isVisible());

    hover(card(), false);
    EXPECT_FALSE(controller.isHovering());
    EXPECT_TRUE(dismissTimer().isActive());
    EXPECT_GT(dismissTimer().remainingTime(), 2500);
    EXPECT_FALSE(closeButton.isVisible());

    // No leave event is sent after this one. The card vanishes under the pointer, so the dismissal
    // itself has to clear the hover and keep the timer stopped.
    hover(card(), true);
    closeButton.click();
    EXPECT_EQ(controller.panel(), nullptr);
    EXPECT_FALSE(controller.isHovering());
    EXPECT_FALSE(dismissTimer().isActive());
}

TEST_F(QuickPreviewControllerTest, AMessageIsHeldByThePointerLikeTheCard)
{
    controller.showMessage(QStringLiteral("Couldn't save the screenshot: disk full"), nullptr);
    // The events go to the message itself rather than to the panel around it, as they do for the
    // card.
    MessageView& message = *controller.panel()->findChild<MessageView*>();
    hover(message, true);
    EXPECT_FALSE(dismissTimer().isActive());
    hover(message, false);
    EXPECT_TRUE(dismissTimer().isActive());
}

TEST_F(QuickPreviewControllerTest, AMessageWrapsWithin360Pixels)
{
    // Both are built without the controller or a panel: the constructor alone settles the size
    // from the text.
    const MessageView shortMessage(QStringLiteral("Capture failed"));
    MessageView longMessage(QStringLiteral("Couldn't save the screenshot: The disk is full. Free some space "
                                           "and try again. Nothing was written to the library."));
    EXPECT_LT(shortMessage.width(), 360);
    EXPECT_EQ(longMessage.width(), 360);
    EXPECT_GT(longMessage.height(), shortMessage.height());
    const QImage pixels = longMessage.grab().toImage();
    EXPECT_EQ(qAlpha(pixels.pixel(0, 0)), 0);
    // Eight pixels in from the left edge at half height lies on the background, which must be
    // nearly opaque, in contrast to the corner.
    EXPECT_GT(qAlpha(pixels.pixel(8, pixels.height() / 2)), 200);
}

TEST_F(QuickPreviewControllerTest, EditAndADoubleClickOnThePictureOpenTheQuickEditor)
{
    showCard();
    // A single click must neither open the editor nor close the card, as it may be the first half
    // of a double-click.
    QTest::mouseClick(&card().thumbnail(), Qt::LeftButton);
    EXPECT_TRUE(editor.opened.isEmpty());
    EXPECT_NE(controller.panel(), nullptr);

    QTest::mouseDClick(&card().thumbnail(), Qt::LeftButton);
    EXPECT_EQ(editor.opened, QList<QUuid>{screenshot->id()});
    EXPECT_EQ(controller.panel(), nullptr);

    // The double-click has dismissed the card, so the button needs a new one.
    showCard();
    card().findChild<QPushButton*>()->click();
    // The same id twice: the second entry proves that the button opened the editor as well.
    EXPECT_EQ(editor.opened, (QList<QUuid>{screenshot->id(), screenshot->id()}));
    EXPECT_EQ(controller.panel(), nullptr);
}

TEST_F(QuickPreviewControllerTest, CopyPutsThePictureFileOnTheClipboardAndConfirmsWithTheHUD)
{
    showCard();
    // Emptied first, so that a picture left by an earlier copy cannot satisfy the check.
    QGuiApplication::clipboard()->clear();
    button(QStringLiteral("Copy to clipboard")).click();

    EXPECT_EQ(controller.panel(), nullptr);
    const QImage copied = qvariant_cast<QImage>(QGuiApplication::clipboard()->mimeData()->imageData());
    // The size of the stored picture, not the 276 by 69 of the thumbnail.
    EXPECT_EQ(copied.size(), QSize(400, 100));
    ASSERT_NE(HUD::panel(), nullptr);
    EXPECT_EQ(HUD::panel()->findChild<HUDView*>()->text(), QStringLiteral("Copied to clipboard"));
}

TEST_F(QuickPreviewControllerTest, CopyOfAPictureFileThatIsGoneClosesTheCardWithoutTheHUD)
{
    showCard();
    // The HUD may still be up from an earlier test, so the check is that it has not changed, not
    // that there is none.
    const QuickPreviewPanel* hudBefore = HUD::panel();
    ASSERT_TRUE(QFile::remove(screenshot->filePath()));

    button(QStringLiteral("Copy to clipboard")).click();

    EXPECT_EQ(controller.panel(), nullptr);
    EXPECT_EQ(HUD::panel(), hudBefore);
}

TEST_F(QuickPreviewControllerTest, ShowInLibrarySelectsTheScreenshotAndBringsTheMainWindowForward)
{
    AppState& state = AppState::shared();
    // Section and activation policy start at values other than the expected ones, so the checks
    // below can only pass if the button changes them.
    state.setSection(LibrarySection::Trash);
    ActivationPolicy::shared().setPolicy(ActivationPolicy::Accessory);
    int opened = 0;
    state.setOpenMainWindow([&opened] { ++opened; });
    showCard();

    button(QStringLiteral("Show in Quillory")).click();

    EXPECT_EQ(controller.panel(), nullptr);
    EXPECT_EQ(state.section(), LibrarySection::All);
    EXPECT_EQ(state.selectedID(), screenshot->id());
    EXPECT_EQ(ActivationPolicy::shared().policy(), ActivationPolicy::Regular);
    EXPECT_EQ(opened, 1);
}

TEST_F(QuickPreviewControllerTest, DraggingThePictureCarriesItsFileOrNothingOnceItIsGone)
{
    showCard();
    const std::unique_ptr<QMimeData> contents = card().thumbnail().dragContents();
    EXPECT_EQ(contents->urls(), QList<QUrl>{QUrl::fromLocalFile(screenshot->filePath())});
    EXPECT_EQ(card().thumbnail().toolTip(), QStringLiteral("Double-click to edit, or drag into any app"));

    ASSERT_TRUE(QFile::remove(screenshot->filePath()));
    // The file is looked for when the drag contents are made, so the same thumbnail now gives an
    // empty object, though not a null one.
    EXPECT_TRUE(card().thumbnail().dragContents()->formats().isEmpty());
}

TEST_F(QuickPreviewControllerTest, ADragOutOfThePictureHoldsTheCardUntilItEnds)
{
    showCard();
    // Keeps the real pointer off the card, so that nothing but the drag can hold it.
    QCursor::setPos(QPoint(-100, -100));
    PreviewThumbnail& thumbnail = card().thumbnail();

    // Calls the thumbnail's callback directly, because a real drag would block in its own event
    // loop.
    thumbnail.onDragging(true);
    // Leaving the card normally restarts the timer; during a drag it must not, since the pointer
    // has to leave to reach its target.
    hover(card(), false);
    EXPECT_TRUE(controller.isHovering());
    EXPECT_FALSE(dismissTimer().isActive());

    // The leave event has already passed, so the end of the drag has to release the card and start
    // the full time.
    thumbnail.onDragging(false);
    EXPECT_FALSE(controller.isHovering());
    EXPECT_TRUE(dismissTimer().isActive());
    EXPECT_EQ(dismissTimer().interval(), 3000);
}

TEST_F(QuickPreviewControllerTest, DismissWithoutAPanelOnlyClearsTheTimerAndTheHover)
{
    showCard();
    hover(card(), true);
    controller.dismiss(false);
    // Started by hand after the panel is gone, to reach a state in which a timer runs with nothing
    // to dismiss.
    dismissTimer().start();

    controller.dismiss(true);

    EXPECT_FALSE(dismissTimer().isActive());
    EXPECT_FALSE(controller.isHovering());
    EXPECT_EQ(controller.panel(), nullptr);
}

TEST_F(QuickPreviewControllerTest,
       PanelsHaveAShadowMarginWhileACompositingManagerRunsElseTheyAreCutToTheirShape)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    // One kind of panel under test: how to show it, and which part of its content is visibly
    // painted.
    struct Panel
    {
        const char* name;
        std::function<QuickPreviewPanel*()> show;
        // The visible shape's bounds in the content's coordinates.
        std::function<QRect(QWidget& content)> shape;
    };
    const auto whole = [](QWidget& content) { return content.rect(); };
    // Card and message fill their whole content, while the HUD paints an outline within it. The
    // cast below relies on the content of the HUD's panel being a HUDView.
    const Panel panels[] = {
        {"card",
         [&] {
             showCard();
             return controller.panel();
         },
         whole},
        {"message",
         [&] {
             controller.showMessage(QStringLiteral("Capture failed"), screen);
             return controller.panel();
         },
         whole},
        {"HUD",
         [&] {
             HUD::show(QStringLiteral("Copied to clipboard"), QStringLiteral("checkmark.circle.fill"),
                       screen);
             return HUD::panel();
         },
         [](QWidget& content) { return static_cast<HUDView&>(content).outline().boundingRect().toRect(); }},
    };
    for (const Panel& kind : panels) {
        SCOPED_TRACE(kind.name);
        // Indexed by whether a compositing manager runs: [0] without, [1] with.
        QRect visible[2];
        for (const bool running : {false, true}) {
            // Has to exist before the panel is shown, because that is when the question is asked,
            // and exactly once. It lasts for one pass of the loop.
            const FakeCompositingManager compositing(running);
            QuickPreviewPanel* panel = kind.show();
            EXPECT_EQ(compositing.questions, 1);
            finishFadeIn(*panel);
            QWidget& content = *panel->content();
            // Measured on the content, not the panel, because the panel grows by the shadow
            // margins while the visible part must stay where it is.
            visible[running] = QRect(content.mapToGlobal(QPoint(0, 0)), content.size());
            // Moves the shape into the panel's coordinates, which the mask and the grabbed image
            // use.
            const QRect shape = kind.shape(content).translated(content.pos());
            if (running) {
                // An empty region means no mask at all; any mask cut to the shape would cut away
                // the shadow.
                EXPECT_TRUE(panel->mask().isEmpty());
                // The shadow falls downwards and needs more room below than above.
                EXPECT_GT(panel->shadowMargins().bottom(), panel->shadowMargins().top());
                EXPECT_EQ(panel->size(), content.size().grownBy(panel->shadowMargins()));
                // The shadow lies below the shape, translucent, and fades out before the panel's edge.
                const QImage pixels = panel->grab().toImage();
                const int below = qAlpha(pixels.pixel(shape.center().x(), shape.bottom() + 4));
                EXPECT_GT(below, 0);
                EXPECT_LT(below, 255);
                EXPECT_EQ(qAlpha(pixels.pixel(0, pixels.height() - 1)), 0);
            } else {
                EXPECT_EQ(panel->shadowMargins(), QMargins());
                EXPECT_EQ(panel->size(), content.size());
                const QRegion mask = panel->mask();
                EXPECT_TRUE(mask.contains(shape.center()));
                EXPECT_TRUE(mask.contains(QPoint(shape.center().x(), shape.bottom())));
                // bottomRight() is the last pixel inside the rectangle, so its absence from the
                // mask shows a rounded corner and not merely the outer edge.
                EXPECT_FALSE(mask.contains(shape.bottomRight()));
                EXPECT_FALSE(mask.contains(shape.topLeft()));
            }
            controller.dismiss(false);
        }
        // Whether or not there is a shadow, the visible part must take up the same place on the
        // screen.
        EXPECT_EQ(visible[true], visible[false]);
    }
}
