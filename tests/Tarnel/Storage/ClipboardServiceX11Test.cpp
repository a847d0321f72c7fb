// Reads the clipboard back from another program, as a paste into any application would.
#include "Support/ReadClipboard.h"
#include "Tarnel/Storage/ClipboardService.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <gtest/gtest.h>

namespace {

QImage halfTransparentImage()
{
    QImage image(37, 23, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgba(x * 7, y * 11, 90, x % 2 ? 255 : 128));
    }
    return image;
}

} // namespace

TEST(ClipboardService, CopiedImageIsTheClipboardsOnlyContent)
{
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    const QImage image = halfTransparentImage();

    ClipboardService::shared().copy(image);

    const QByteArray targets = readClipboard(QStringLiteral("TARGETS"));
    EXPECT_TRUE(targets.contains("image/png")) << targets.toStdString();
    EXPECT_FALSE(targets.contains("text/plain") || targets.contains("UTF8_STRING")) << targets.toStdString();
    const QImage pasted = QImage::fromData(readClipboard(QStringLiteral("image/png")), "PNG");
    EXPECT_EQ(pasted.convertToFormat(QImage::Format_ARGB32), image);
}

TEST(ClipboardService, CopyWithItsPngOffersThoseBytesUnchanged)
{
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    const QImage image = halfTransparentImage();
    // A text chunk that the image itself does not carry: a second encoding would leave it out.
    QImage marked = image;
    marked.setText(QStringLiteral("Source"), QStringLiteral("picture file"));
    QByteArray png;
    QBuffer buffer(&png);
    ASSERT_TRUE(marked.save(&buffer, "PNG"));

    ClipboardService::shared().copy(image, png);

    const QByteArray targets = readClipboard(QStringLiteral("TARGETS"));
    EXPECT_FALSE(targets.contains("text/plain") || targets.contains("UTF8_STRING")) << targets.toStdString();
    EXPECT_EQ(readClipboard(QStringLiteral("image/png")), png);
    EXPECT_EQ(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_ARGB32), image);
    // Only the bytes are kept: another format is made from them when a program asks for it.
    EXPECT_TRUE(targets.contains("image/bmp")) << targets.toStdString();
    const QImage pastedBmp = QImage::fromData(readClipboard(QStringLiteral("image/bmp")), "BMP");
    // BMP has no alpha: the colours come through.
    EXPECT_EQ(pastedBmp.convertToFormat(QImage::Format_RGB32), image.convertToFormat(QImage::Format_RGB32));
}
