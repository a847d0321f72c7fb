/*
 * Checks how clipboard contents, chosen files and drops are turned into images. The inputs are
 * made in a temporary folder, partly with Qt's writers and partly byte by byte where a test needs
 * control over headers, pages or truncation. Most tests pass them to ImageImporter::images(),
 * which returns its result directly, and compare sizes, which show both the origin and the order
 * of the pictures. The drop tests use load() instead, whose completion comes through the event
 * loop, so they have to keep that loop running while they wait.
 */
#include "Tarnel/Storage/ImageImporter.h"

#include "NestedFormsPdf.h"

#include <QBuffer>
#include <QDataStream>
#include <QImageWriter>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

// Sizes print as "W×H" in failure messages.
void PrintTo(const QSize& size, std::ostream* out)
{
    *out << size.width() << "×" << size.height();
}

namespace {

// Keeps the order of the images, so one comparison covers count, order and size.
std::vector<QSize> sizesOf(const std::vector<QImage>& images)
{
    std::vector<QSize> sizes;
    for (const QImage& image : images)
        sizes.push_back(image.size());
    return sizes;
}

// A baseline TIFF of 8-bit grey pages, uncompressed, page i filled with grey 0x40 + 0x20 × i.
QByteArray greyTiff(const std::vector<QSize>& pages)
{
    QByteArray tiff;
    QDataStream out(&tiff, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    // "II" announces little-endian numbers and has to agree with the byte order set on the stream.
    out.writeRawData("II", 2);
    // The first directory starts at offset 8, directly behind this eight-byte header.
    out << quint16(42) << quint32(8);
    // Has to equal the number of entry() calls below, as it is written to the file and also used
    // to compute stripOffset.
    constexpr quint16 entryCount = 9;
    constexpr quint16 shortType = 3;
    constexpr quint16 longType = 4;
    // Writes one 12-byte directory entry: tag, type, a count of one and a four-byte value. A short
    // value fills the first two value bytes and is padded with two zero bytes.
    const auto entry = [&](quint16 tag, quint16 type, quint32 value) {
        out << tag << type << quint32(1);
        if (type == shortType)
            out << quint16(value) << quint16(0);
        else
            out << value;
    };
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const quint32 width = pages[i].width();
        const quint32 height = pages[i].height();
        // The pixels follow their directory, which takes 2 + 9 × 12 + 4 = 114 bytes. On the first
        // page that gives 8 + 114 = 122. It must be computed before the directory is written,
        // while tiff.size() is still the directory's start.
        const quint32 stripOffset = quint32(tiff.size()) + 2 + entryCount * 12 + 4;
        const quint32 stripBytes = width * height;
        out << entryCount;
        entry(256, longType, width);
        entry(257, longType, height);
        entry(258, shortType, 8);
        entry(259, shortType, 1);
        entry(262, shortType, 1);
        entry(273, longType, stripOffset);
        entry(277, shortType, 1);
        entry(278, longType, height);
        entry(279, longType, stripBytes);
        // Links to the next directory, right behind this page's pixels; zero ends the chain. After
        // a first page of 10 × 6 the next one starts at 122 + 60 = 182.
        out << quint32(i + 1 == pages.size() ? 0 : stripOffset + stripBytes);
        out.writeRawData(QByteArray(stripBytes, char(0x40 + 0x20 * i)).constData(), int(stripBytes));
    }
    return tiff;
}

// A picture with detail everywhere, encoded by Qt's writer.
QByteArray encoded(QSize size, const char* format, bool progressive = false)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        // The channels change from pixel to pixel, so the encoded data stays long enough to be cut
        // in a meaningful place.
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x * 7 % 256, y * 11 % 256, (x ^ y) % 256));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setProgressiveScanWrite(progressive);
    EXPECT_TRUE(writer.write(image));
    return bytes;
}

// The JPEG with another size written into its frame header.
QByteArray withJpegSize(QByteArray jpeg, QSize claimed)
{
    // Looks for the baseline frame marker first and then for the progressive one, since encoded()
    // can produce either kind.
    qsizetype frame = jpeg.indexOf("\xFF\xC0");
    if (frame < 0)
        frame = jpeg.indexOf("\xFF\xC2");
    EXPECT_GE(frame, 0);
    // Behind the two marker bytes come a two-byte length and one byte of precision, so the height
    // starts at offset 5 and the width at 7, high byte first. A side of 16384 is written as 0x40
    // 0x00. The compressed data stays as it was.
    jpeg[frame + 5] = char(claimed.height() >> 8);
    jpeg[frame + 6] = char(claimed.height() & 0xFF);
    jpeg[frame + 7] = char(claimed.width() >> 8);
    jpeg[frame + 8] = char(claimed.width() & 0xFF);
    return jpeg;
}

// A GIF of grey shades; a clear code before every 200 pixels keeps its LZW codes at nine bits.
QByteArray greyGif(QSize size)
{
    QByteArray gif("GIF89a");
    // GIF stores its numbers low byte first: 120 becomes 0x78 0x00.
    const auto add16 = [&](int value) {
        gif.append(char(value & 0xFF));
        gif.append(char(value >> 8));
    };
    add16(size.width());
    add16(size.height());
    // The explicit length keeps the zero bytes, at which a C string would end. The first byte
    // announces a global palette of 256 colours.
    gif.append("\xF7\0\0", 3);
    // Palette entry i is the grey shade i, so a pixel's code is also its brightness.
    for (int i = 0; i < 256; ++i)
        gif.append(QByteArray(3, char(i)));
    gif.append(',');
    add16(0);
    add16(0);
    add16(size.width());
    add16(size.height());
    // No palette of its own and no interlacing, then a code size of eight bits. That makes 256 the
    // clear code and 257 the end code, and lets codes start at nine bits.
    gif.append("\0\x08", 2);
    QByteArray codes;
    quint32 pending = 0;
    int pendingBits = 0;
    // Packs nine-bit codes starting at the lowest bit. The first code, 256, puts out the byte 0x00
    // and leaves a single 1 bit; the next code, 0, is placed above it and puts out 0x01. At most
    // seven bits are left over between calls, so `pending` cannot overflow.
    const auto put = [&](int code) {
        pending |= quint32(code) << pendingBits;
        for (pendingBits += 9; pendingBits >= 8; pendingBits -= 8, pending >>= 8)
            codes.append(char(pending & 0xFF));
    };
    for (int pixel = 0; pixel < size.width() * size.height(); ++pixel) {
        // A decoder adds table entries from 258 upwards as codes arrive and switches to ten bits
        // at 512. Clearing after 200 pixels keeps the table below that point.
        if (pixel % 200 == 0)
            put(256);
        put(pixel * 7 % 256);
    }
    put(257);
    // The last code seldom ends on a byte boundary; without this its upper bits would be lost.
    if (pendingBits > 0)
        codes.append(char(pending & 0xFF));
    // Image data is stored in blocks led by a length byte, so none can hold more than 255 bytes.
    for (qsizetype i = 0; i < codes.size(); i += 255) {
        const QByteArray block = codes.mid(i, 255);
        gif.append(char(block.size()));
        gif.append(block);
    }
    // An empty block ends the image data, and the semicolon ends the file.
    gif.append("\0;", 2);
    return gif;
}

// Gives each test a folder of its own and the helpers that fill it. Names passed to the helpers
// are relative to that folder, and writing a name again replaces the file.
class ImageImporterTest : public ::testing::Test
{
protected:
    QString path(const QString& name) const { return m_folder.filePath(name); }
    QUrl url(const QString& name) const { return QUrl::fromLocalFile(path(name)); }

    // The name's extension selects the format that Qt writes.
    void writeImage(const QString& name, QSize size, QColor colour = Qt::red) const
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        EXPECT_TRUE(image.save(path(name)));
    }

    // A failed ASSERT_TRUE leaves only this helper; the test goes on with the failure recorded.
    void writeFile(const QString& name, const QByteArray& contents) const
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }

    // One page of each size in points, filled with its colour.
    void writePdf(const QString& name, const std::vector<std::pair<QSizeF, QColor>>& pages) const
    {
        QPdfWriter writer(path(name));
        // At 72 dots per inch one painter unit is one point, so a rectangle of the page's size in
        // points covers the page.
        writer.setResolution(72);
        writer.setPageMargins(QMarginsF());
        QPainter painter;
        for (const auto& [size, colour] : pages) {
            // Has to come before begin() or newPage(), since the size applies to the page started
            // next. ExactMatch keeps Qt from choosing a standard paper size that is merely close.
            writer.setPageSize(QPageSize(size, QPageSize::Point, QString(), QPageSize::ExactMatch));
            if (painter.isActive())
                writer.newPage();
            else
                painter.begin(&writer);
            painter.fillRect(QRectF(QPointF(), size), colour);
        }
    }

    // A red page of 300 × 200 points, then a larger blue one.
    void writeTwoPagePdf(const QString& name) const
    {
        writePdf(name, {{QSizeF(300, 200), Qt::red}, {QSizeF(500, 400), Qt::blue}});
    }

    // Runs a drop through load() and the event loop until its completion has run. The deliveries
    // are shared with the completion, which may still come after a failed wait.
    std::vector<std::vector<QImage>> dropped(const QMimeData& drop) const
    {
        const auto deliveries = std::make_shared<std::vector<std::vector<QImage>>>();
        ImageImporter::load(
            drop, [deliveries](std::vector<QImage> images) { deliveries->push_back(std::move(images)); });
        // Even a drop that needs no work must not call back from inside load().
        EXPECT_TRUE(deliveries->empty()) << "delivered before load() returned";
        EXPECT_TRUE(QTest::qWaitFor([&] { return !deliveries->empty(); }, 10'000));
        // Leaves the event loop running a little longer, so that a wrong second delivery shows up
        // in the count.
        QTest::qWait(50);
        return *deliveries;
    }

    QTemporaryDir m_folder;
};

} // namespace

TEST_F(ImageImporterTest, ClipboardPrefersImageFilesOverImageData)
{
    writeImage("first.png", QSize(30, 20));
    writeImage("second.jpg", QSize(40, 10));
    writeFile("notes.txt", "not an image");
    writeFile("broken.png", "not a png either");
    writeTwoPagePdf("document.pdf");
    // No file here is 5 × 5, so this size in a result means that the image data was used.
    QImage data(5, 5, QImage::Format_ARGB32);
    data.fill(Qt::green);
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    data.save(&buffer, "PNG");
    // The first line names the action, and each later line holds one URL.
    const QByteArray copiedFiles =
        "copy\n" + url("first.png").toEncoded() + "\n" + url("second.jpg").toEncoded();

    // The clipboard is described by a function that fills it because QMimeData is a QObject and
    // cannot be copied into a table.
    struct Case
    {
        const char* name;
        std::function<void(QMimeData&)> fill;
        std::vector<QSize> expected;
    };
    const Case cases[] = {
        {"file URLs in order",
         [&](QMimeData& m) {
             m.setUrls({url("first.png"), url("second.jpg")});
             m.setImageData(data);
         },
         {QSize(30, 20), QSize(40, 10)}},
        {"GNOME file list",
         [&](QMimeData& m) { m.setData("x-special/gnome-copied-files", copiedFiles); },
         {QSize(30, 20), QSize(40, 10)}},
        {"same files in both lists, once each",
         [&](QMimeData& m) {
             // Simply joining the two lists would give four images.
             m.setUrls({url("first.png"), url("second.jpg")});
             m.setData("x-special/gnome-copied-files", copiedFiles);
         },
         {QSize(30, 20), QSize(40, 10)}},
        {"text file URL with image data",
         [&](QMimeData& m) {
             // A URL that gives no image must not hide the image data next to it. A drop behaves
             // differently, see DropOfNoImageDeliversAnEmptyListOnce.
             m.setUrls({url("notes.txt")});
             m.setImageData(data);
         },
         {QSize(5, 5)}},
        {"image file that fails, with image data",
         [&](QMimeData& m) {
             // The extension promises an image but the contents do not decode, so the image data
             // is used here too.
             m.setUrls({url("broken.png")});
             m.setImageData(data);
         },
         {QSize(5, 5)}},
        {"encoded image data of another application",
         [&](QMimeData& m) { m.setData("image/png", encoded); },
         {QSize(5, 5)}},
        {"a PDF is no image file", [&](QMimeData& m) { m.setUrls({url("document.pdf")}); }, {}},
        {"nothing", [](QMimeData& m) { m.setText("hello"); }, {}},
    };
    for (const Case& c : cases) {
        // A new object for each case, so that no format is left over from the one before.
        QMimeData clipboard;
        c.fill(clipboard);
        EXPECT_EQ(sizesOf(ImageImporter::images(clipboard)), c.expected) << c.name;
    }
}

TEST_F(ImageImporterTest, ChosenFilesLoadInOrderSkippingOthers)
{
    writeImage("a.png", QSize(8, 6));
    writeTwoPagePdf("document.pdf");
    writeFile("notes.txt", "text");
    writeImage("b.bmp", QSize(3, 9));
    // A FIFO would block whoever opens it until a writer comes: it must be skipped unopened.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("pipe.png")).constData(), 0600), 0);

    // Three of the seven URLs give an image. The others are a pipe, a text file, a missing file
    // and a URL that is not local; each is skipped without ending the import.
    const std::vector<QImage> images = ImageImporter::images(
        QList<QUrl>{url("a.png"), url("pipe.png"), url("document.pdf"), url("notes.txt"), url("missing.png"),
                    QUrl("https://example.com/a.png"), url("b.bmp")});

    // Unlike on the clipboard, a PDF counts here, and only with its first page: its second would
    // be 500 × 400.
    EXPECT_EQ(sizesOf(images), (std::vector<QSize>{QSize(8, 6), QSize(300, 200), QSize(3, 9)}));
}

TEST_F(ImageImporterTest, MultiImageTiffGivesItsWidestImage)
{
    // Two pages share the greatest width of 24, and the first of them wins although the second is
    // taller. The 12 × 30 page has the most pixels, so neither area nor height decides.
    writeFile("sizes.tiff", greyTiff({QSize(10, 6), QSize(24, 4), QSize(24, 9), QSize(12, 30)}));

    const std::vector<QImage> images = ImageImporter::images(QList<QUrl>{url("sizes.tiff")});

    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].size(), QSize(24, 4));
    // Page 1 is filled with 0x40 + 0x20 × 1 = 0x60, which proves that the pixels come from the
    // same page as the size.
    EXPECT_EQ(images[0].pixelColor(0, 0).red(), 0x60);
}

TEST_F(ImageImporterTest, AnimatedGifGivesItsFirstFrame)
{
    // 1 × 1 pixel, palette white and black, a white frame then a black one.
    const QByteArray header("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00", 19);
    // The lengths are given because the data contains zero bytes, at which the constructor would
    // otherwise stop.
    const QByteArray frameControl("!\xf9\x04\x00\x0a\x00\x00\x00", 8);
    const QByteArray descriptor(",\x00\x00\x00\x00\x01\x00\x01\x00\x00", 10);
    const QByteArray whitePixel("\x02\x02\x44\x01\x00", 5);
    const QByteArray blackPixel("\x02\x02\x4c\x01\x00", 5);
    writeFile("animation.gif",
              header + frameControl + descriptor + whitePixel + frameControl + descriptor + blackPixel + ";");

    const std::vector<QImage> images = ImageImporter::images(QList<QUrl>{url("animation.gif")});

    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].pixelColor(0, 0), QColor(Qt::white));
}

TEST_F(ImageImporterTest, PdfGivesItsFirstPageAtItsPointSize)
{
    writeTwoPagePdf("document.pdf");

    const std::vector<QImage> images = ImageImporter::images(QList<QUrl>{url("document.pdf")});

    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].size(), QSize(300, 200));
    EXPECT_EQ(images[0].devicePixelRatio(), 1.0);
    // The middle of the page, away from its edges. Blue would mean the second page.
    EXPECT_EQ(images[0].pixelColor(150, 100), QColor(Qt::red));
}

TEST_F(ImageImporterTest, HeicIsDecoded)
{
    const QUrl fixture = QUrl::fromLocalFile(QStringLiteral(QUILLORY_TEST_FIXTURES) +
                                             QStringLiteral("/heic-64x32-red-left-blue-right.heic"));

    const std::vector<QImage> images = ImageImporter::images(QList<QUrl>{fixture});

    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].size(), QSize(64, 32));
    // Both samples lie well inside their halves, 0–31 and 32–63, because lossy compression blends
    // colours at the border. The loose bounds below allow for the same loss.
    const QColor left = images[0].pixelColor(8, 16);
    const QColor right = images[0].pixelColor(56, 16);
    EXPECT_GT(left.red(), 180);
    EXPECT_LT(left.blue(), 80);
    EXPECT_GT(right.blue(), 180);
    EXPECT_LT(right.red(), 80);
}

TEST_F(ImageImporterTest, ImagesOverTheLimitsAreRefused)
{
    struct Case
    {
        QSize size;
        bool accepted;
    };
    // 8192 × 8192 needs 256 MB, over Qt's default allocation limit.
    const Case cases[] = {{QSize(40'000, 1), false}, {QSize(32'768, 1), true}, {QSize(8192, 8192), true}};
    // A 40,000 × 1 image needs only about 160 kB, so it is refused for its side and not for its
    // memory. A side of 32,768 still passes.
    for (const Case& c : cases) {
        writeImage("large.png", c.size, Qt::white);

        const std::vector<QImage> images = ImageImporter::images(QList<QUrl>{url("large.png")});

        EXPECT_EQ(images.size(), c.accepted ? 1u : 0u) << c.size.width() << "x" << c.size.height();
    }
    // At one pixel per point this page would be 40,000 pixels wide, so the limit on sides has to
    // hold for PDF pages as well.
    writePdf("wide.pdf", {{QSizeF(40'000, 100), Qt::red}});
    EXPECT_TRUE(ImageImporter::images(QList<QUrl>{url("wide.pdf")}).empty());
}

TEST_F(ImageImporterTest, DataThatEndsEarlyOrNeedsTooMuchMemoryToDecodeIsRefused)
{
    const QSize size(120, 90);
    const QByteArray jpeg = encoded(size, "jpeg");
    const QByteArray progressive = encoded(size, "jpeg", true);
    const QByteArray png = encoded(size, "png");
    const QByteArray bmp = encoded(size, "bmp");
    const QByteArray gif = greyGif(size);
    // Only the header changes; the scans still describe 120 × 90 pixels.
    const QByteArray claimingHuge = withJpegSize(progressive, QSize(16384, 16384));
    // Makes sure that the first 716 bytes taken below are a real cut.
    ASSERT_GT(progressive.size(), 1000);
    struct Case
    {
        const char* name;
        QByteArray data;
        const char* type;
        bool accepted;
    };
    // Both enlarged sizes claim 268,435,456 pixels, about 1 GB at four bytes each, yet neither has
    // a side over the accepted 32,768. The two bytes chopped off the JPEG are its end marker, and
    // the twelve off the PNG are its whole closing chunk: length, type and checksum.
    const Case cases[] = {
        {"JPEG", jpeg, "jpeg", true},
        {"progressive JPEG", progressive, "jpeg", true},
        {"PNG", png, "png", true},
        {"BMP", bmp, "bmp", true},
        {"GIF", gif, "gif", true},
        {"JPEG cut in half", jpeg.first(jpeg.size() / 2), "jpeg", false},
        {"JPEG without its end marker", jpeg.chopped(2), "jpeg", false},
        {"progressive JPEG claiming 16384 × 16384, cut", claimingHuge.first(716), "jpeg", false},
        {"whole progressive JPEG claiming 16384 × 16384", claimingHuge, "jpeg", false},
        {"whole JPEG claiming 32768 × 8192", withJpegSize(jpeg, QSize(32768, 8192)), "jpeg", false},
        {"PNG cut in its data", png.first(png.size() / 2), "png", false},
        {"PNG without its end chunk", png.chopped(12), "png", false},
        {"BMP cut in its rows", bmp.first(bmp.size() / 2), "bmp", false},
        {"GIF cut in its image data", gif.first(gif.size() / 2), "gif", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = QStringLiteral("picture.") + QLatin1String(c.type);
        // Each case is imported twice, from a file and as encoded clipboard data, and both ways
        // must come to the same verdict.
        writeFile(file, c.data);
        QMimeData clipboard;
        clipboard.setData(QStringLiteral("image/") + QLatin1String(c.type), c.data);

        EXPECT_EQ(ImageImporter::images(QList<QUrl>{url(file)}).size(), c.accepted ? 1u : 0u);
        EXPECT_EQ(ImageImporter::images(clipboard).size(), c.accepted ? 1u : 0u);
    }
}

TEST_F(ImageImporterTest, NormalizedHoldsOnePointPerPixel)
{
    // 40 × 20 pixels at a ratio of 2 measure 20 × 10 points. Afterwards they must measure 40 × 20
    // points, with no pixel dropped or scaled.
    QImage retina(40, 20, QImage::Format_ARGB32_Premultiplied);
    retina.fill(Qt::blue);
    retina.setDevicePixelRatio(2);

    const std::optional<QImage> image = ImageImporter::normalized(retina);

    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(40, 20));
    EXPECT_EQ(image->deviceIndependentSize(), QSizeF(40, 20));
    EXPECT_FALSE(ImageImporter::normalized(QImage()));
}

TEST_F(ImageImporterTest, DropDeliversItsFilesOnceInDropOrder)
{
    // The largest picture comes first: if images were delivered in the order they finish decoding,
    // the small one would probably overtake it.
    writeImage("large.png", QSize(1600, 1200), Qt::darkGreen);
    writeTwoPagePdf("document.pdf");
    writeImage("small.png", QSize(2, 3));
    writeFile("notes.txt", "text");
    QMimeData drop;
    drop.setUrls({url("large.png"), url("notes.txt"), url("document.pdf"), url("small.png")});

    const std::vector<std::vector<QImage>> deliveries = dropped(drop);

    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_EQ(sizesOf(deliveries[0]), (std::vector<QSize>{QSize(1600, 1200), QSize(300, 200), QSize(2, 3)}));
}

TEST_F(ImageImporterTest, DropOfNoImageDeliversAnEmptyListOnce)
{
    writeFile("notes.txt", "text");
    QMimeData drop;
    drop.setUrls({url("notes.txt")});
    // Once a drop names files, its image data is not used, even when none of the files is an
    // image. The completion still runs, with an empty list.
    drop.setImageData(QImage(4, 4, QImage::Format_RGB32));

    const std::vector<std::vector<QImage>> deliveries = dropped(drop);

    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_TRUE(deliveries[0].empty());
}

TEST_F(ImageImporterTest, DropOfImageDataDeliversTheImage)
{
    QImage data(7, 5, QImage::Format_RGB32);
    data.fill(Qt::yellow);
    QMimeData drop;
    // Without URLs the image data itself is imported, and it too arrives later through the
    // completion.
    drop.setImageData(data);

    const std::vector<std::vector<QImage>> deliveries = dropped(drop);

    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_EQ(sizesOf(deliveries[0]), (std::vector<QSize>{QSize(7, 5)}));
}

// Pages that draw until their time limit, as many as the machine has cores, then a picture.
TEST_F(ImageImporterTest, FilesThatReadSlowlyHoldBackNoLaterImport)
{
    QMimeData slowDrop;
    QList<QUrl> slowFiles;
    // One slow file per core would keep a thread pool of that size fully busy, so the picture
    // could not start if it shared those threads.
    for (int i = 0; i < QThread::idealThreadCount(); ++i) {
        const QString name = QStringLiteral("slow %1.pdf").arg(i);
        writeFile(name, nestedFormsPdf(10, 5));
        slowFiles.append(url(name));
    }
    slowDrop.setUrls(slowFiles);
    writeImage("picture.png", QSize(5, 4));
    QMimeData drop;
    drop.setUrls({url("picture.png")});
    // Shared with the completions, which may still come after a failed wait.
    const auto deliveries = std::make_shared<std::vector<QString>>();
    // Makes a completion that notes its drop's name. It holds copies of the pointer and the name,
    // so it stays valid after the test has returned.
    const auto record = [deliveries](const QString& which) {
        return [deliveries, which](const std::vector<QImage>&) { deliveries->push_back(which); };
    };

    // The slow drop is started first; the picture can be first in the record only if it did not
    // wait for it.
    ImageImporter::load(slowDrop, record(QStringLiteral("slow")));
    ImageImporter::load(drop, record(QStringLiteral("picture")));

    // The wait is long because the slow drop has to report as well, even though its pages run into
    // their time limit.
    EXPECT_TRUE(QTest::qWaitFor([&] { return deliveries->size() == 2; }, 60'000));
    EXPECT_EQ(*deliveries, (std::vector<QString>{QStringLiteral("picture"), QStringLiteral("slow")}));
}
