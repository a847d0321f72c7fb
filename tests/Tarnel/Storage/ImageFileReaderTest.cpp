/*
 * Checks which picture files are accepted for import and which are refused: too large, cut short,
 * or stuffed with JPEG segments. Test pictures are encoded in memory, altered where needed and
 * written to a temporary folder. Truncated and overstuffed data goes both through read, from a
 * file, and through decode, from bytes, and the two have to agree.
 */
#include "Tarnel/Storage/ImageFileReader.h"

#include "Tarnel/Storage/ImportLimits.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A picture with detail everywhere, so that its encoded data spans many reads of the file.
QByteArray detailed(QSize size, const char* format, bool progressive = false)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x * 7 % 256, (x * y) % 251, (x ^ y) % 256));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setProgressiveScanWrite(progressive);
    // EXPECT and not ASSERT, as the latter returns without a value and cannot be used in a
    // function that gives one back.
    EXPECT_TRUE(writer.write(image));
    return bytes;
}

class ImageFileReaderTest : public ::testing::Test
{
protected:
    // Writing to a name again replaces the earlier contents. The file is closed when this returns,
    // so the caller reads all the bytes.
    QString write(const QString& name, const QByteArray& contents) const
    {
        const QString path = m_folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
        return path;
    }

    QTemporaryDir m_folder;
};

} // namespace

// Sparse files: they take no disk, and reading one whole would take its size in memory.
TEST_F(ImageFileReaderTest, FilesOverTheSizeLimitAreRefusedUnread)
{
    const QByteArray png = detailed(QSize(8, 8), "png");
    for (const QString& name :
         {QStringLiteral("huge.png"), QStringLiteral("huge.pdf"), QStringLiteral("huge.jpg")}) {
        SCOPED_TRACE(name.toStdString());
        const QString path = write(name, png);
        // One byte over the limit. The file still begins with a complete small PNG, so its
        // beginning alone gives no reason to refuse it.
        ASSERT_TRUE(QFile::resize(path, ImportLimits::maxFileBytes + 1));

        EXPECT_EQ(ImageFileReader::read(path), std::nullopt);
    }
}

TEST_F(ImageFileReaderTest, DataSpanningManyReadsIsCheckedToItsEnd)
{
    const QSize size(700, 500);
    const QByteArray jpeg = detailed(size, "jpeg");
    const QByteArray progressive = detailed(size, "jpeg", true);
    const QByteArray png = detailed(size, "png");
    // Makes sure the pattern did not compress so well that the data would fit in a few reads.
    ASSERT_GT(jpeg.size(), 150'000);
    ASSERT_GT(png.size(), 150'000);
    struct Case
    {
        const char* name;
        QByteArray data;
        const char* suffix;
        bool accepted;
    };
    // Cutting 3000 bytes off the end leaves the header and most of the picture intact. A decoder
    // that fills in the missing rows would still give an image of the right size, yet these have
    // to be refused.
    const Case cases[] = {
        {"JPEG", jpeg, "jpg", true},
        {"progressive JPEG", progressive, "jpg", true},
        {"PNG", png, "png", true},
        {"JPEG cut near its end", jpeg.chopped(3000), "jpg", false},
        {"progressive JPEG cut near its end", progressive.chopped(3000), "jpg", false},
        {"PNG cut near its end", png.chopped(3000), "png", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = write(QStringLiteral("picture.") + QLatin1String(c.suffix), c.data);

        const std::optional<QImage> fromFile = ImageFileReader::read(path);
        const std::optional<QImage> fromData = ImageFileReader::decode(c.data);

        EXPECT_EQ(fromFile.has_value(), c.accepted);
        EXPECT_EQ(fromData.has_value(), c.accepted);
        // The second condition avoids reading an empty optional when the expectation above has
        // already failed.
        if (c.accepted && fromFile) {
            EXPECT_EQ(fromFile->size(), size);
        }
    }
}

// libjpeg keeps each comment and application segment in a list whose cost grows with the square of
// their number: 200,000 of them kept an import busy for minutes.
TEST_F(ImageFileReaderTest, JpegsOfExcessiveSegmentsAreRefused)
{
    const QByteArray jpeg = detailed(QSize(16, 16), "jpeg");
    // Puts the segments right after the two bytes that start a JPEG. The length field has its high
    // byte first and counts itself but not the marker: 20 bytes of data give 22, and 65,000 give
    // 65,002, or FD EA. It has 16 bits, so dataBytes may be at most 65,533.
    const auto withSegments = [&](char marker, int count, int dataBytes) {
        QByteArray segment("\xFF");
        segment.append(marker).append(char((dataBytes + 2) >> 8)).append(char((dataBytes + 2) & 0xFF));
        segment.append(QByteArray(dataBytes, 'x'));
        return jpeg.first(2) + segment.repeated(count) + jpeg.sliced(2);
    };
    struct Case
    {
        const char* name;
        QByteArray data;
        bool accepted;
    };
    // A segment takes its data plus 4 bytes. The 48 large ones come to 3,120,192 bytes and are
    // accepted, while 200,000 comments come to only 1,000,000 and are refused, so the number must
    // count as well as the size. The last case has just 80 segments but 5,200,320 bytes.
    const Case cases[] = {
        {"a few hundred comments", withSegments('\xFE', 300, 20), true},
        {"a phone's depth map in 3 MB of application segments", withSegments('\xE1', 48, 65000), true},
        {"200,000 comments", withSegments('\xFE', 200'000, 1), false},
        {"5 MB of application segments", withSegments('\xE2', 80, 65000), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);

        EXPECT_EQ(ImageFileReader::read(write(QStringLiteral("picture.jpg"), c.data)).has_value(),
                  c.accepted);
        EXPECT_EQ(ImageFileReader::decode(c.data).has_value(), c.accepted);
    }
}
