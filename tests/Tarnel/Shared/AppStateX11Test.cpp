// A capture copied to the real clipboard, read back by another program.
#include "Support/ReadClipboard.h"
#include "Tarnel/Shared/AppState.h"
#include "Tarnel/Storage/FileService.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <gtest/gtest.h>

namespace {

// The bytes of the picture file written last.
QByteArray newestPictureFile()
{
    // QDir::Time sorts the most recently changed file first, so first() is the picture just saved.
    const QFileInfoList files = QDir(FileService::shared().saveDirectory())
                                    .entryInfoList({QStringLiteral("*.png")}, QDir::Files, QDir::Time);
    // first() must not be called on an empty list. The empty result then fails the comparison in
    // the test.
    if (files.isEmpty())
        return QByteArray();
    QFile file(files.first().filePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(AppState, CaptureIsOnTheClipboardAsPngWithItsPixels)
{
    // Another program can read the clipboard only through a real X server, so the test stops on
    // other platforms.
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    QImage image(53, 31, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        // At 53 by 31 the channels reach 208 and 240, so no colour wraps and each pixel is
        // distinct.
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 4, y * 8, (x + y) % 256));
    }

    AppState::shared().didCapture(image, QGuiApplication::primaryScreen());

    const QByteArray png = readClipboard(QStringLiteral("image/png"));
    const QImage pasted = QImage::fromData(png, "PNG");
    EXPECT_EQ(pasted.convertToFormat(QImage::Format_RGB32), image);
    EXPECT_EQ(png, newestPictureFile()) << "the clipboard offers the picture file's own bytes";
}
