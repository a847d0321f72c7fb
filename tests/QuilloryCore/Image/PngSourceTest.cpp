/*
 * Encodes small pictures to PNG in memory, decodes them and checks when PngSource gives the file's
 * bytes back for a picture. A test first hands it a decoded picture with its bytes through
 * remember, then asks with take, which gives the bytes up once. Both are called on the class
 * itself, so what one call leaves behind is what the next one meets.
 */
#include "QuilloryCore/Image/PngSource.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace {

QByteArray pngOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QImage filled(QImage::Format format)
{
    QImage image(40, 30, format);
    image.fill(Qt::darkCyan);
    return image;
}

} // namespace

// Only a file whose decoding gives back exactly its pixels stands for the picture.
TEST(PngSource, KeepsOnlyFilesOfEightBitColourPixels)
{
    struct Case
    {
        const char* name;
        QImage::Format format;
        bool kept;
    };
    const Case cases[] = {
        {"8-bit RGB", QImage::Format_RGB32, true},
        {"8-bit RGBA", QImage::Format_ARGB32, true},
        {"16-bit RGBA", QImage::Format_RGBA64, false},
        {"grey", QImage::Format_Grayscale8, false},
    };
    for (const Case& c : cases) {
        // The picture remembered is the decoded one, so its format is what the PNG reader makes of
        // the file, not the format it was filled in.
        const QByteArray png = pngOf(filled(c.format));
        const QImage decoded = QImage::fromData(png, "PNG");
        PngSource::remember(decoded, png);
        EXPECT_EQ(PngSource::take(decoded).has_value(), c.kept) << c.name;
    }
}

TEST(PngSource, StandsOnlyForThatPictureUnchangedAndOnce)
{
    const QByteArray png = pngOf(filled(QImage::Format_RGB32));
    const QImage decoded = QImage::fromData(png, "PNG");
    // A QImage copy shares its pixels until one side is written to, so setPixel below detaches
    // changed, while equal comes from a second decoding and never shared them.
    const QImage copy = decoded;
    QImage changed = decoded;
    changed.setPixel(0, 0, qRgb(1, 2, 3));
    const QImage equal = QImage::fromData(png, "PNG");

    PngSource::remember(decoded, png);
    // The two refusals come first to show that a take for another picture leaves the remembered
    // bytes in place for copy.
    EXPECT_EQ(PngSource::take(changed), std::nullopt);
    EXPECT_EQ(PngSource::take(equal), std::nullopt);
    EXPECT_EQ(PngSource::take(copy), png);
    EXPECT_EQ(PngSource::take(decoded), std::nullopt);

    // This picture is 80 by 60, while the file holds 40 by 30.
    PngSource::remember(QImage(80, 60, QImage::Format_RGB32), png);
    EXPECT_EQ(PngSource::take(decoded), std::nullopt) << "a file of another size";
}
