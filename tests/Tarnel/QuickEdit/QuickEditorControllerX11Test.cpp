/*
 * Checks the quick editor on a real X server with a window manager, where windows are placed,
 * activated and minimized outside the process. The fixture installs the shared controller as the
 * quick editor, waits for its window by the screenshot's id and has it closed after the test,
 * since controller and preview outlive a single test. One test clicks the button on the preview
 * card over a striped screen and measures colours in the new window's backdrop. The other calls
 * open() while the window is being prepared and again once it is minimized, and counts windows.
 */
#include "Support/X11TestClient.h"
#include "Tarnel/QuickEdit/QuickEditorController.h"
#include "Tarnel/QuickEdit/QuickEditorWindow.h"
#include "Tarnel/QuickEdit/QuickPreviewController.h"
#include "Tarnel/QuickEdit/QuickPreviewView.h"
#include "Tarnel/Shared/QuickEditor.h"
#include "Tarnel/Shared/QuickPreviewPanel.h"
#include "Tarnel/Storage/LibraryService.h"
#include "Tarnel/Storage/Screenshot.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Red and blue stripes 8 pixels wide across the whole screen: sharp before a blur, an even purple
// after it.
class Stripes : public QWidget
{
public:
    Stripes() : QWidget(nullptr, Qt::FramelessWindowHint)
    {
        setGeometry(QGuiApplication::primaryScreen()->geometry());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Integer division numbers the stripes from 0: x = 0 gives 0, red; x = 8 gives 1, blue; x
        // = 16 gives 2, red again.
        for (int x = 0; x < width(); x += 8)
            painter.fillRect(x, 0, 8, height(), (x / 8) % 2 ? Qt::blue : Qt::red);
    }
};

// The standard deviation of the red channel in the rectangle.
double redDeviation(const QImage& image, const QRect& rect)
{
    // Uses the mean of the squares less the square of the mean. With half the pixels at 255 and
    // half at 0 the mean is 127.5, the mean square 32512.5 and the deviation 127.5; an even colour
    // gives 0. The rectangle must not be empty and must lie inside the image.
    double sum = 0;
    double squares = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const int red = qRed(image.pixel(x, y));
            sum += red;
            squares += red * red;
        }
    const double count = rect.width() * rect.height();
    // Rounding can push the variance of an even colour slightly below zero, where the square root
    // would be NaN, hence the lower bound.
    return std::sqrt(std::max(0.0, squares / count - (sum / count) * (sum / count)));
}

// What the window paints under its content: the backdrop stretched to its size.
QImage backdropOf(QuickEditorWindow& window)
{
    QImage image(window.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and render() paints over what is there.
    image.fill(Qt::transparent);
    // Without the DrawChildren flag the child widgets are left out, so only the window's own
    // background is measured.
    window.render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    return image;
}

// Where a point of the screen's work area lies in the window's stretched backdrop.
QPoint inBackdrop(QPoint global, const QuickEditorWindow& window)
{
    const QRect area = window.screen()->availableGeometry();
    const QPointF local = global - area.topLeft();
    // Scales each axis on its own: the middle of the work area lands in the middle of the window,
    // whatever size the window has.
    return {int(local.x() * window.width() / area.width()), int(local.y() * window.height() / area.height())};
}

class QuickEditorControllerX11Test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here skips the test body, but TearDown still runs, so it has to cope
        // with a missing record.
        ASSERT_TRUE(X11TestClient().waitForWindowManager());
        QCursor::setPos(QGuiApplication::primaryScreen()->geometry().center());
        QuickEditor::setShared(&controller);
    }

    void TearDown() override
    {
        QuickPreviewController::shared().dismiss(false);
        if (record && controller.window(record->id()))
            controller.window(record->id())->closeForced();
        // The window may take a few turns of the event loop to go; waiting here keeps it from
        // being counted in the next test.
        QTRY_COMPARE(controller.windowCount(), 0);
        QuickEditor::setShared(nullptr);
    }

    Screenshot& add()
    {
        QImage image(120, 80, QImage::Format_RGB32);
        image.fill(qRgb(40, 200, 40));
        record = LibraryService::add(image);
        return *record;
    }

    QuickEditorWindow& waitForWindow()
    {
        // The window is prepared in the background, so it is polled for. EXPECT is used because
        // ASSERT needs a function that returns void.
        EXPECT_TRUE(QTest::qWaitFor([&] { return controller.window(record->id()) != nullptr; }, 20'000));
        QuickEditorWindow& window = *controller.window(record->id());
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        return window;
    }

    QuickEditorController& controller = QuickEditorController::shared();
    // Turns null by itself if the record is deleted during a test, which TearDown checks before
    // asking for its id.
    QPointer<Screenshot> record;
};

} // namespace

TEST_F(QuickEditorControllerX11Test, EditOnTheCardOpensOverTheWorkAreaOnABlurredSnapshotWithoutTheCard)
{
    Stripes stripes;
    stripes.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&stripes));
    QuickPreviewController& preview = QuickPreviewController::shared();
    Screenshot& screenshot = add();
    QImage picture(320, 200, QImage::Format_RGB32);
    // White has a green value of 255 while the stripes have none, so any trace of the card in the
    // snapshot shows up in the green channel.
    picture.fill(Qt::white);
    preview.show(screenshot, picture, QGuiApplication::primaryScreen(), QStringLiteral("Saved to library"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(preview.panel()));
    // The card must be fully opaque at the click, otherwise its absence from the snapshot would
    // prove little.
    QTRY_COMPARE(preview.panel()->windowOpacity(), 1.0);
    QWidget& card = *preview.panel()->content();
    // Taken before the click, because the card goes away once the editor is asked for.
    const QPoint cardCentre = card.mapToGlobal(card.rect().center());

    // The card's icon buttons are QToolButtons, which do not derive from QPushButton, so this
    // lookup cannot hit them.
    card.findChild<QPushButton*>()->click();
    QuickEditorWindow& window = waitForWindow();

    EXPECT_EQ(window.windowTitle(), QStringLiteral("Edit — ") + screenshot.fileName());
    QTRY_COMPARE(window.frameGeometry(), window.screen()->availableGeometry());
    const QImage backdrop = backdropOf(window);
    const QImage sharp = stripes.grab().toImage();
    // 60 pixels span seven and a half stripes: 32 columns are red and 28 blue, which gives a
    // deviation of about 127 while sharp.
    const QRect patch(400, 300, 60, 90);
    EXPECT_GT(redDeviation(sharp, patch), 100);
    EXPECT_LT(redDeviation(backdrop, patch), 10);
    // An even purple where the card was too: it was left out of the snapshot while it faded.
    for (const QPoint spot : {patch.center(), inBackdrop(cardCentre, window)}) {
        const QRgb colour = backdrop.pixel(spot);
        EXPECT_NEAR(qRed(colour), 127, 20) << spot.x() << "," << spot.y();
        EXPECT_LT(qGreen(colour), 20);
        EXPECT_NEAR(qBlue(colour), 127, 20);
    }
}

TEST_F(QuickEditorControllerX11Test, ASecondRequestWhileTheWindowIsPreparedIsDroppedALaterOneRestoresIt)
{
    Screenshot& screenshot = add();
    controller.open(screenshot, {});
    EXPECT_TRUE(controller.isOpening(screenshot.id()));
    controller.open(screenshot, {});
    QuickEditorWindow& window = waitForWindow();
    // Leaves time for a wrongly started second window to appear before the windows are counted.
    QTest::qWait(500);
    EXPECT_EQ(controller.windowCount(), 1);
    X11TestClient client;
    // Asks the X server as well, which would also show a window that the controller does not
    // count.
    EXPECT_EQ(client.managedWindows(window.windowTitle().toUtf8()).size(), 1u);

    window.showMinimized();
    QTRY_VERIFY(window.isMinimized());
    controller.open(screenshot, {});
    QTRY_VERIFY(!window.isMinimized());
    QTRY_VERIFY(window.isActiveWindow());
    EXPECT_EQ(controller.windowCount(), 1);
}
