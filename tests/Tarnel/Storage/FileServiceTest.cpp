/*
 * Checks how pictures are named, encoded, saved and made into thumbnails. The fixture gives
 * FileService a temporary pictures folder and a fixed clock, so file names are predictable and
 * saves collide on purpose. Tests of saving look at the returned path, the bytes on disk and the
 * folder's listing, some of them for both ways of writing. Tests of encoding decode the PNG again
 * and compare pixels, at both efforts and over formats and contents chosen to be difficult.
 */
#include <pwd.h>
#include <unistd.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimeZone>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

#include "InjectedFaults.h"
#include "QuilloryCore/Image/PngSource.h"
#include "Tarnel/Storage/FileService.h"
#include "Tarnel/Storage/PngEncoder.h"

namespace {

class FileServiceTest : public ::testing::Test
{
protected:
    // Each call builds a new service, so nothing is remembered from one save to the next and free
    // names have to be found from the folder itself. The clock refers to this fixture, which must
    // outlive the service.
    FileService service() const
    {
        return FileService(picturesDirectory(), [this] { return m_now; });
    }
    QString picturesDirectory() const { return m_home.path() + QStringLiteral("/Pictures"); }
    QString pictureFolder() const { return picturesDirectory() + QStringLiteral("/Quillory"); }
    QStringList filesInPictureFolder() const
    {
        // System is needed to list dangling links, which Qt otherwise leaves out; Hidden shows
        // temporary files left behind.
        return QDir(pictureFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }
    // The two ways a new picture is written: encoded first, or written while it is encoded.
    using Save = std::function<QString(const FileService&, const QImage&)>;
    static std::vector<std::pair<const char*, Save>> saves()
    {
        return {{"encoded first",
                 [](const FileService& files, const QImage& image) { return files.save(image); }},
                {"while encoding", [](const FileService& files, const QImage& image) {
                     return files.saveWhileEncoding(image).path;
                 }}};
    }

    QTemporaryDir m_home;
    // In UTC, so the machine's time zone cannot shift the time in the expected names.
    QDateTime m_now = QDateTime(QDate(2025, 3, 7), QTime(9, 15, 2), QTimeZone::utc());
};

// Builds the pattern with alpha first and converts it last, so each format starts from the same
// pixels. Alpha is 255 where x + y is divisible by 3 and 40 + x elsewhere: pixel (3, 0) is opaque,
// pixel (1, 0) has 41. Values above 255 wrap, as only the low 8 bits are kept.
QImage testImage(QImage::Format format, int width = 64, int height = 40)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgba(x * 4, y * 6, (x * y) % 256, (x + y) % 3 == 0 ? 255 : 40 + x));
    }
    return image.convertToFormat(format);
}

constexpr PngEncoder::Effort efforts[] = {PngEncoder::Effort::Fast, PngEncoder::Effort::Small};

// No bytes give a null image, so a failed encoding shows as a mismatch in the caller's comparison
// instead of an access to an empty optional.
QImage decoded(const std::optional<QByteArray>& bytes)
{
    return bytes ? QImage::fromData(*bytes) : QImage();
}

} // namespace

TEST(FileService, FileNameUsesTheTwentyFourHourClockAndAsciiDigitsInAnyLocale)
{
    const QLocale userLocale;
    // The default locale belongs to the whole process, so it is put back even if the test ends
    // early.
    const auto restoreLocale = qScopeGuard([&] { QLocale::setDefault(userLocale); });
    // A date formatted through this default locale could get other digits or a 12-hour clock.
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    // The second time has 999 milliseconds: they are dropped, since rounding up would move the
    // name into the year 2000.
    const std::pair<QDateTime, const char*> cases[] = {
        {QDateTime(QDate(2025, 3, 7), QTime(9, 15, 2), QTimeZone::utc()), "Quillory 2025-03-07 at 09.15.02"},
        {QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59, 999), QTimeZone::utc()),
         "Quillory 1999-12-31 at 23.59.59"},
    };
    for (const auto& [date, expected] : cases)
        EXPECT_EQ(FileService::filename(date), QLatin1String(expected));
}

TEST_F(FileServiceTest, FoldersLieInThePicturesFolder)
{
    EXPECT_EQ(service().saveDirectory(), pictureFolder());
    EXPECT_EQ(service().legacySaveDirectory(), picturesDirectory() + QStringLiteral("/Corvane"));
}

TEST_F(FileServiceTest, HomeComesFromTheUserDatabaseWhenHomeIsUnset)
{
    const QByteArray home = qgetenv("HOME");
    // Later tests in this process may need HOME, so it is restored on every way out.
    const auto restoreHome = qScopeGuard([&] { qputenv("HOME", home); });
    qunsetenv("HOME");

    // The service is built after HOME is unset and without a folder of its own, so it has to work
    // out the home folder itself.
    EXPECT_EQ(FileService().saveDirectory(),
              QFile::decodeName(::getpwuid(::getuid())->pw_dir) + QStringLiteral("/Pictures/Quillory"));
}

TEST_F(FileServiceTest, FirstSaveCreatesTheFoldersAndWritesTheImage)
{
    const QImage image = testImage(QImage::Format_ARGB32);

    const QString path = service().save(image);

    EXPECT_EQ(path, pictureFolder() + QStringLiteral("/Quillory 2025-03-07 at 09.15.02.png"));
    // The reader may choose another pixel format than the image had, so both sides are compared as
    // ARGB32.
    EXPECT_EQ(QImage(path).convertToFormat(QImage::Format_ARGB32), image);
    EXPECT_EQ(filesInPictureFolder(), QStringList{QStringLiteral("Quillory 2025-03-07 at 09.15.02.png")});
}

TEST_F(FileServiceTest, PictureWrittenWhileEncodedHoldsTheBytesItGives)
{
    // 900 by 700 pixels of 4 bytes are 2,520,000 bytes before compression, so there is real work
    // to overlap with the writing.
    const QImage image = testImage(QImage::Format_RGB32, 900, 700);

    const FileService::WrittenPicture written = service().saveWhileEncoding(image);

    QFile file(written.path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Three results have to agree: the file, the bytes handed back, and a separate encoding of the
    // same image.
    EXPECT_EQ(file.readAll(), written.png);
    EXPECT_EQ(written.png, PngEncoder::encode(image));
    EXPECT_EQ(filesInPictureFolder(), QStringList{QStringLiteral("Quillory 2025-03-07 at 09.15.02.png")});
}

// A capture that came as a PNG file is written as it came, not encoded again.
TEST_F(FileServiceTest, PictureThatCameAsAPngFileIsWrittenAsItCame)
{
    QByteArray source;
    QBuffer buffer(&source);
    buffer.open(QIODevice::WriteOnly);
    // Qt's own PNG writer makes the source, so its bytes differ from what PngEncoder would
    // produce.
    ASSERT_TRUE(testImage(QImage::Format_RGB32, 300, 200).save(&buffer, "PNG"));
    const QImage image = QImage::fromData(source, "PNG");
    // Must come before the save: this is what links the decoded image to the bytes it came from.
    PngSource::remember(image, source);

    const FileService::WrittenPicture written = service().saveWhileEncoding(image);

    QFile file(written.path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), source);
    EXPECT_EQ(written.png, source);
    // Guards the test itself. If both encoders gave the same bytes, the checks above could not
    // tell a copy from a new encoding.
    EXPECT_NE(source, PngEncoder::encode(image, PngEncoder::Effort::Fast));
}

TEST_F(FileServiceTest, SavesInOneSecondCountUpAndTakeFreedNamesAgain)
{
    const QImage image = testImage(QImage::Format_RGB32);
    const QString base = pictureFolder() + QStringLiteral("/Quillory 2025-03-07 at 09.15.02");
    EXPECT_EQ(service().save(image), base + QStringLiteral(".png"));
    EXPECT_EQ(service().save(image), base + QStringLiteral(" (2).png"));
    EXPECT_EQ(service().save(image), base + QStringLiteral(" (3).png"));
    ASSERT_TRUE(QFile::remove(base + QStringLiteral(".png")));
    // Takes the name "(4)" with a link that leads nowhere, which a check that follows links would
    // report as free.
    ASSERT_TRUE(QFile::link(m_home.path() + QStringLiteral("/missing"), base + QStringLiteral(" (4).png")));

    // The freed first name is used again. The next save finds "", "(2)" and "(3)" taken by files
    // and "(4)" by the link, and so gets "(5)".
    EXPECT_EQ(service().save(image), base + QStringLiteral(".png"));
    EXPECT_EQ(service().save(image), base + QStringLiteral(" (5).png"));
    // Four pictures and the dangling link.
    EXPECT_EQ(filesInPictureFolder().size(), 5);
}

TEST_F(FileServiceTest, UnencodableImageThrowsAndWritesNothing)
{
    for (const auto& [way, save] : saves()) {
        try {
            save(service(), QImage());
            ADD_FAILURE() << "a null image was saved " << way;
        } catch (const FileService::FileServiceError& error) {
            EXPECT_EQ(error.description(), "The image couldn't be encoded as PNG.") << way;
        }
        EXPECT_TRUE(filesInPictureFolder().isEmpty()) << way;
    }
}

TEST_F(FileServiceTest, FolderThatCannotBeCreatedThrowsItsReason)
{
    ASSERT_TRUE(QDir().mkpath(picturesDirectory()));
    // Opening creates a plain file where the picture folder should be, so the folder cannot be
    // made. The parent must exist first for this to work.
    QFile blocker(pictureFolder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));

    try {
        service().save(testImage(QImage::Format_RGB32));
        ADD_FAILURE() << "saved into a file";
    } catch (const QuilloryError& error) {
        // Only the beginning is compared, because the reason after the colon is not fixed here.
        EXPECT_TRUE(error.description().startsWith(
            QStringLiteral("The folder \"%1\" couldn't be created: ").arg(pictureFolder())))
            << error.what();
    }
}

TEST_F(FileServiceTest, FullDiskIsReportedWithItsCauseAndLeavesNoFile)
{
    for (const auto& [way, save] : saves()) {
        // With 0 not a single byte fits. 100 bytes go past the 33 that a PNG's signature and
        // header chunk take, so a partly written file has to be cleaned up as well.
        for (const qint64 fitting : {qint64(0), qint64(100)}) {
            SCOPED_TRACE(std::to_string(fitting) + " " + way);
            InjectedFaults faults;
            faults.fillDiskAfter(fitting);

            try {
                save(service(), testImage(QImage::Format_RGB32));
                ADD_FAILURE() << "saved on a full disk";
            } catch (const QuilloryError& error) {
                // The message names the folder, not the file, as no file is left to point to.
                EXPECT_EQ(error.description(),
                          QStringLiteral("The picture couldn't be written to \"%1\": No space left on device.")
                              .arg(pictureFolder()));
            }

            EXPECT_TRUE(filesInPictureFolder().isEmpty());
        }
    }
}

TEST(FileService, EncodedPngKeepsEveryPixelOfEveryFormat)
{
    const QImage::Format formats[] = {QImage::Format_RGB32,
                                      QImage::Format_ARGB32,
                                      QImage::Format_ARGB32_Premultiplied,
                                      QImage::Format_RGBA8888,
                                      QImage::Format_RGBA8888_Premultiplied,
                                      QImage::Format_RGB888,
                                      QImage::Format_Grayscale8,
                                      QImage::Format_Indexed8};
    for (const PngEncoder::Effort effort : efforts) {
        for (const QImage::Format format : formats) {
            // The width is odd so that rows have padding in some formats: an RGB888 row holds 3603
            // bytes and is stored in 3604. An encoder that took the padding for pixels would shift
            // the rows that follow.
            const QImage image = testImage(format, 1201, 150);

            const QImage back = decoded(PngEncoder::encode(image, effort));

            EXPECT_EQ(back.hasAlphaChannel(), image.hasAlphaChannel()) << format;
            EXPECT_EQ(back.convertToFormat(QImage::Format_ARGB32), image.convertToFormat(QImage::Format_ARGB32))
                << format << " " << int(effort);
        }
        EXPECT_EQ(PngEncoder::encode(QImage(), effort), std::nullopt);
    }
    EXPECT_EQ(FileService::encodePNG(testImage(QImage::Format_ARGB32)),
              PngEncoder::encode(testImage(QImage::Format_ARGB32), PngEncoder::Effort::Fast));
}

// Rows that favour each row filter in turn (flat, left to right, top to bottom, diagonal, noise),
// across band boundaries (where the small encoding primes each band with the rows before it), at
// widths where the first pixel is all a row has or most of it.
TEST(FileService, EncodedPngKeepsEveryPixelWhicheverFilterEachRowTakes)
{
    // A fixed seed gives the same picture on each run, so a failure can be repeated.
    QRandomGenerator random(7);
    for (const QSize size : {QSize(1, 150), QSize(3, 140), QSize(517, 201)}) {
        QImage image(size, QImage::Format_ARGB32);
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                // The kind changes every 9 rows and repeats after 45: rows 0 to 8 are flat, row 20
                // gives 20 / 9 = 2, the top-to-bottom kind with the value 100, and row 45 is flat
                // again.
                const int kind = y / 9 % 5;
                const int noise = int(random.bounded(256));
                const int values[] = {200, x * 3, y * 5, x + y, noise};
                const int v = values[kind] % 256;
                // Outside the noise rows alpha alternates between 255 and 254, so it is nearly
                // opaque but cannot be dropped unnoticed.
                image.setPixel(x, y, qRgba(v, 255 - v, (v * 7) % 256, kind == 4 ? noise : 255 - y % 2));
            }
        }
        for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32}) {
            for (const PngEncoder::Effort effort : efforts) {
                // The converted picture is the reference, since RGB32 has already lost the alpha
                // of the original.
                const QImage input = image.convertToFormat(format);
                const QImage back = decoded(PngEncoder::encode(input, effort));
                EXPECT_EQ(back.convertToFormat(QImage::Format_ARGB32), input.convertToFormat(QImage::Format_ARGB32))
                    << size.width() << " " << format << " " << int(effort);
            }
        }
    }
}

// Noise does not compress: every band's deflate output is larger than its input.
TEST(FileService, EncodedPngKeepsEveryPixelOfNoise)
{
    QRandomGenerator random(11);
    QImage image(700, 300, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<quint32*>(image.scanLine(y));
        // All 32 bits are random, alpha included, so no channel gives the compressor anything to
        // work with.
        for (int x = 0; x < image.width(); ++x)
            row[x] = random.generate();
    }
    for (const PngEncoder::Effort effort : efforts) {
        const QImage back = decoded(PngEncoder::encode(image, effort));
        EXPECT_EQ(back.convertToFormat(QImage::Format_ARGB32), image) << int(effort);
    }
}

TEST(FileService, ThumbnailsAreAtMostTheWidthAndNeverEnlarged)
{
    struct Case
    {
        QSize image;
        double devicePixelRatio;
        QSize thumbnail;
    };
    // 4000 by 3000 shrinks by 0.12 to 480 by 360. At 1000 by 1 the height would come to 0.48 and
    // is held at 1; at 537 by 100 it comes to 89.4 and gives 89. With a pixel ratio of 2 the size
    // is halved first: 1000 by 500 counts as 500 by 250 and shrinks to 480 by 240, while 600 by
    // 200 counts as 300 by 100 and is not reduced further.
    const Case cases[] = {
        {{300, 200}, 1, {300, 200}}, {{4000, 3000}, 1, {480, 360}}, {{1000, 1}, 1, {480, 1}},
        {{537, 100}, 1, {480, 89}},  {{1000, 500}, 2, {480, 240}},  {{600, 200}, 2, {300, 100}},
    };
    for (const Case& c : cases) {
        QImage image(c.image, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        image.setDevicePixelRatio(c.devicePixelRatio);

        EXPECT_EQ(decoded(FileService::makeThumbnail(image, 480)).size(), c.thumbnail) << c.image.width();
    }
    EXPECT_EQ(FileService::makeThumbnail(QImage(), 480), std::nullopt);
}

TEST(FileService, TransparentThumbnailLiesOverWhite)
{
    QImage image(200, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // The painter is a temporary that ends with this statement, so drawing is finished before the
    // image is used. It covers the left half and leaves the right half transparent.
    QPainter(&image).fillRect(0, 0, 100, 100, Qt::black);

    const QImage thumbnail = decoded(FileService::makeThumbnail(image, 480));

    // At 200 pixels the image is below the limit and keeps its size, so the same coordinates still
    // fall in the black and the transparent half. The bounds leave 5 grey levels for loss in
    // encoding.
    EXPECT_LE(qGray(thumbnail.pixel(20, 50)), 5);
    EXPECT_GE(qGray(thumbnail.pixel(180, 50)), 250);
}
