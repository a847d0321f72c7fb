// Reads the clipboard back from another program, as a paste into any application would.
#include <QClipboard>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

#include "Tarnel/Storage/ClipboardService.h"

namespace {

// The event loop keeps running while xclip asks, since this process must answer it.
QByteArray readClipboard(const QString& target)
{
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                          QStringLiteral("-t"), target, QStringLiteral("-o")});
    const QDeadlineTimer deadline(10000);
    while (xclip.state() != QProcess::NotRunning && !deadline.hasExpired())
        QTest::qWait(10);
    return xclip.readAllStandardOutput();
}

} // namespace

TEST(ClipboardService, CopiedImageIsTheClipboardsOnlyContent)
{
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QImage image(37, 23, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgba(x * 7, y * 11, 90, x % 2 ? 255 : 128));
    }

    ClipboardService::shared().copy(image);

    const QByteArray targets = readClipboard(QStringLiteral("TARGETS"));
    EXPECT_TRUE(targets.contains("image/png")) << targets.toStdString();
    EXPECT_FALSE(targets.contains("text/plain") || targets.contains("UTF8_STRING")) << targets.toStdString();
    const QImage pasted = QImage::fromData(readClipboard(QStringLiteral("image/png")), "PNG");
    EXPECT_EQ(pasted.convertToFormat(QImage::Format_ARGB32), image);
}
