// A capture copied to the real clipboard, read back by another program.
#include "Support/ReadClipboard.h"
#include "Tarnel/Shared/AppState.h"

#include <QGuiApplication>
#include <QImage>
#include <gtest/gtest.h>

TEST(AppState, CaptureIsOnTheClipboardAsPngWithItsPixels)
{
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    QImage image(53, 31, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 4, y * 8, (x + y) % 256));
    }

    AppState::shared().didCapture(image, QGuiApplication::primaryScreen());

    const QImage pasted = QImage::fromData(readClipboard(QStringLiteral("image/png")), "PNG");
    EXPECT_EQ(pasted.convertToFormat(QImage::Format_RGB32), image);
}
