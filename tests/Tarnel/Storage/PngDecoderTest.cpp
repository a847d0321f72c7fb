/*
 * Builds PNG files byte by byte and holds PngDecoder::read against Qt's own reader. A Png
 * describes the picture, filteredRows makes its raw rows, zlibStream packs them and encoded wraps
 * the stream in chunks; a test can change the bytes between two of these steps, and the later
 * steps then put fitting lengths and CRCs around the damage. The first test wants the same image
 * from both readers, the second wants nullopt from the decoder and then checks
 * ImageFileReader::decode against Qt.
 */
#include "Tarnel/Storage/PngDecoder.h"

#include "Tarnel/Storage/ImageFileReader.h"
#include "Tarnel/Storage/PngEncoder.h"

#include <QBuffer>
#include <QColorSpace>
#include <QRandomGenerator>
#include <QtEndian>
#include <gtest/gtest.h>
#include <isa-l/crc.h>

namespace {

struct Png
{
    // A default RGB row is 37 * 3 = 111 bytes and a filter byte, and 23 rows make 2576 bytes, so
    // each of the five filters is used at least four times and the barely compressible stream
    // fills more than one data chunk.
    int width = 37;
    int height = 23;
    quint8 depth = 8;
    // 2: RGB, 6: RGBA, 0: grey.
    quint8 colour = 2;
    quint8 interlace = 0;
    // Chunks between the header and the data, each a type and its data.
    QList<QPair<QByteArray, QByteArray>> extra;
    // The filter of row y is filters[y % filters.size()]; the filtered bytes are random.
    QByteArray filters = QByteArray("\0\1\2\3\4", 5);
    // The data is cut into chunks of this size.
    qsizetype dataChunkBytes = 1000;
};

QByteArray bigEndian(quint32 value)
{
    // The array has its four bytes before the call, because qToBigEndian writes through the bare
    // pointer: 37 becomes 00 00 00 25 in hex.
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

QByteArray chunk(const QByteArray& type, const QByteArray& data)
{
    const QByteArray typeAndData = type + data;
    // The CRC covers the type and the data but not the length, while the length below counts the
    // data alone. With a start value of 0 this function gives the CRC-32 that PNG uses, inversions
    // included.
    const quint32 crc = crc32_gzip_refl(0, reinterpret_cast<const unsigned char*>(typeAndData.constData()),
                                        uint64_t(typeAndData.size()));
    return bigEndian(quint32(data.size())) + typeAndData + bigEndian(crc);
}

// The rows' filtered bytes, random and so unlike any encoder's: only a decoder that undoes every
// filter exactly as Qt's reader does gives the same pixels.
QByteArray filteredRows(const Png& png)
{
    const int channels = png.colour == 6 ? 4 : png.colour == 2 ? 3 : 1;
    const qsizetype rowBytes = qsizetype(png.width) * channels * png.depth / 8;
    // The fixed seed gives the same rows on each call, so a failure repeats and two calls for one
    // Png agree.
    QRandomGenerator random(7);
    QByteArray rows;
    for (int y = 0; y < png.height; ++y) {
        rows.append(png.filters[y % png.filters.size()]);
        for (qsizetype x = 0; x < rowBytes; ++x)
            rows.append(char(random.bounded(256)));
    }
    return rows;
}

// A zlib stream: qCompress's, without the length it puts first.
QByteArray zlibStream(const QByteArray& data)
{
    return qCompress(data).sliced(4);
}

QByteArray encoded(const Png& png, const QByteArray& stream)
{
    QByteArray bytes("\x89PNG\r\n\x1A\n", 8);
    // IHDR's data must be 13 bytes: two sizes of four, depth, colour, two zeros for the only
    // compression and filter methods PNG defines, and interlace.
    bytes += chunk("IHDR", bigEndian(quint32(png.width)) + bigEndian(quint32(png.height)) +
                               QByteArray(1, char(png.depth)) + QByteArray(1, char(png.colour)) +
                               QByteArray(2, '\0') + QByteArray(1, char(png.interlace)));
    for (const auto& [type, data] : png.extra)
        bytes += chunk(type, data);
    // The last chunk takes what is left, and dataChunkBytes must be above zero for the loop to
    // end.
    for (qsizetype at = 0; at < stream.size(); at += png.dataChunkBytes)
        bytes += chunk("IDAT", stream.sliced(at, std::min(png.dataChunkBytes, stream.size() - at)));
    return bytes + chunk("IEND", {});
}

QByteArray encoded(const Png& png)
{
    return encoded(png, zlibStream(filteredRows(png)));
}

// A PNG as Png's defaults describe it but for what `change` makes different.
template <typename Change> QByteArray png(Change change)
{
    Png made;
    change(made);
    return encoded(made);
}

std::optional<QImage> decoded(const QByteArray& png)
{
    QBuffer buffer;
    buffer.setData(png);
    buffer.open(QIODevice::ReadOnly);
    return PngDecoder::read(buffer);
}

QImage withDetail(QImage::Format format)
{
    QImage image(61, 19, format);
    for (int y = 0; y < image.height(); ++y) {
        // Alpha varies apart from the colours: at x = 19, y = 9 it is (247 + 9) % 256 = 0 while
        // red is 133, so colour under full transparency has to survive too.
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgba(x * 7 % 256, (x * y) % 251, (x ^ y) % 256, (x * 13 + y) % 256));
    }
    return image;
}

QByteArray writtenByQt(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "PNG"));
    return bytes;
}

void expectSameAsQt(const QImage& ours, const QImage& qt)
{
    EXPECT_EQ(ours.format(), qt.format());
    EXPECT_EQ(ours, qt);
    EXPECT_EQ(ours.dotsPerMeterX(), qt.dotsPerMeterX());
    EXPECT_EQ(ours.dotsPerMeterY(), qt.dotsPerMeterY());
    EXPECT_EQ(ours.colorSpace(), qt.colorSpace());
}

} // namespace

TEST(PngDecoderTest, GivesWhatQtsReaderGives)
{
    // The two axes differ so that a swap would show; the last byte, 1, says the unit is the metre.
    const QByteArray pHYs = bigEndian(3780) + bigEndian(2835) + QByteArray(1, '\1');
    struct Case
    {
        const char* name;
        QByteArray data;
    };
    const Case cases[] = {
        {"RGB, every filter", png([](Png&) {})},
        {"RGBA, every filter", png([](Png& p) { p.colour = 6; })},
        {"one pixel", png([](Png& p) { p.width = p.height = 1; })},
        {"RGBA, four pixels wide, Paeth only", png([](Png& p) {
             p.colour = 6;
             p.width = 4;
             p.filters = "\4";
         })},
        {"a resolution", png([&](Png& p) {
             p.extra = {{"pHYs", pHYs}};
         })},
        {"the data in chunks of one byte", png([](Png& p) { p.dataChunkBytes = 1; })},
        {"Qt's RGB", writtenByQt(withDetail(QImage::Format_RGB32))},
        {"Qt's RGBA", writtenByQt(withDetail(QImage::Format_ARGB32))},
        {"fast RGB", *PngEncoder::encode(withDetail(QImage::Format_RGB32), PngEncoder::Effort::Fast)},
        {"small RGBA", *PngEncoder::encode(withDetail(QImage::Format_ARGB32), PngEncoder::Effort::Small)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage qt = QImage::fromData(c.data, "PNG");
        ASSERT_FALSE(qt.isNull());

        const std::optional<QImage> ours = decoded(c.data);

        ASSERT_TRUE(ours.has_value());
        expectSameAsQt(*ours, qt);
    }
}

// What this decoder does not take is Qt's reader's to read or refuse: a picture reads as it would
// without this decoder, and damaged data never gives a picture of garbage.
TEST(PngDecoderTest, LeavesEveryOtherPngToQt)
{
    const Png plain;
    const QByteArray rows = filteredRows(plain);
    const QByteArray stream = zlibStream(rows);
    QByteArray badCrc = encoded(plain);
    // IEND takes the last 12 bytes and the last data chunk's CRC the four before, so 20 from the
    // end is still chunk data, and the CRC written earlier no longer fits it.
    badCrc[badCrc.size() - 20] = char(badCrc[badCrc.size() - 20] ^ 1);
    QByteArray badChecksum = stream;
    // A zlib stream ends with its Adler-32. It is changed before the chunks are made, so their
    // CRCs are right and only this checksum is wrong.
    badChecksum[badChecksum.size() - 1] = char(badChecksum[badChecksum.size() - 1] ^ 1);
    Png huge;
    huge.width = huge.height = 200'000;
    QByteArray unknownFilter = rows;
    // PNG defines filters 0 to 4, and byte 0 is the filter of the first row.
    unknownFilter[0] = 5;
    struct Case
    {
        const char* name;
        QByteArray data;
    };
    // Cutting at 200 bytes leaves 8 of signature, 25 of header chunk, 8 of length and type and 159
    // of the first 1000 data bytes; chopping 12 removes exactly IEND.
    const Case cases[] = {
        {"grey", png([](Png& p) { p.colour = 0; })},
        {"16 bits", png([](Png& p) { p.depth = 16; })},
        {"interlaced", png([](Png& p) {
             p.interlace = 1;
             p.height = 1;
             p.filters = QByteArray(1, '\0');
         })},
        {"a gamma", png([](Png& p) {
             p.extra = {{"gAMA", bigEndian(45455)}};
         })},
        {"a text", png([](Png& p) {
             p.extra = {{"tEXt", QByteArray("Title\0Shot", 10)}};
         })},
        {"a resolution in no unit", png([](Png& p) {
             p.extra = {{"pHYs", bigEndian(1) + bigEndian(1) + '\0'}};
         })},
        {"a wrong CRC", badCrc},
        {"a wrong zlib checksum", encoded(plain, badChecksum)},
        {"an unknown filter", encoded(plain, zlibStream(unknownFilter))},
        {"a row missing", encoded(plain, zlibStream(rows.chopped(10)))},
        {"data after the rows", encoded(plain, zlibStream(rows + "more"))},
        {"data after the stream", encoded(plain, stream + "more")},
        {"cut in its data", encoded(plain).first(200)},
        {"no end", encoded(plain).chopped(12)},
        {"too large to decode", encoded(huge, stream)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage qt = QImage::fromData(c.data, "PNG");

        EXPECT_EQ(decoded(c.data), std::nullopt);
        const std::optional<QImage> read = ImageFileReader::decode(c.data);
        // Qt may refuse a damaged file as well, so pixels are compared only where both give an
        // image.
        if (read && !qt.isNull())
            expectSameAsQt(*read, qt);
    }
}
