/*
 * Tests a cache that decodes in the background: the first ask for a pixmap gives null and starts a
 * decode, a signal names the record when the decode is done, and a later ask gives the pixmap.
 * Waiting for the signal runs the event loop, without which no result would arrive. The cache's
 * own counts of decodes started and bytes held show when it reused, dropped or refused something.
 * Most tests use single-colour pictures, so one pixel at the centre tells which bytes were
 * decoded.
 */
#include "Tarnel/Library/ThumbnailCache.h"

#include "Tarnel/Library/LibraryTestStore.h"

#include <QBuffer>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

using Fit = ThumbnailCache::Fit;

// The records whose decodes the cache reported, in order.
struct ReadyRecords
{
    // The receiver is the connection's context: when it is destroyed the connection ends, so the
    // lambda can't run on a dead object. The lambda keeps this object's address, and the QObject
    // member rules out a copy.
    explicit ReadyRecords(ThumbnailCache& cache)
    {
        QObject::connect(&cache, &ThumbnailCache::thumbnailReady, &receiver,
                         [this](const Screenshot* record) { records.push_back(record); });
    }

    // Runs the event loop until at least this many reports are in, and gives false when the time
    // runs out first.
    bool wait(std::size_t count, int timeout = 10000)
    {
        return QTest::qWaitFor([&] { return records.size() >= count; }, timeout);
    }

    QObject receiver;
    std::vector<const Screenshot*> records;
};

// Asks until the decode has come back.
QPixmap decoded(ThumbnailCache& cache, const Screenshot& record, QSize box, Fit fit)
{
    // Listens before asking, so that no report is missed. A pixmap already cached comes back
    // without a wait; the result stays null when the bytes gave no picture or no report came in
    // time.
    ReadyRecords ready(cache);
    QPixmap pixmap = cache.pixmap(record, box, fit);
    if (pixmap.isNull() && ready.wait(1))
        pixmap = cache.pixmap(record, box, fit);
    return pixmap;
}

QRgb centreOf(const QPixmap& pixmap)
{
    return pixmap.toImage().pixel(pixmap.width() / 2, pixmap.height() / 2);
}

// JPEG doesn't keep colours exactly, so each channel may be off by up to 7: 248 passes for 255,
// 247 doesn't.
bool near(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) < 8 && qAbs(qGreen(a) - qGreen(b)) < 8 && qAbs(qBlue(a) - qBlue(b)) < 8;
}

} // namespace

TEST(ThumbnailCacheTest, TheFirstAskStartsOneDecodeAndTheSizedPixmapArrives)
{
    ThumbnailCache cache;
    Screenshot record(Screenshot::Fields{.thumbnailData = jpegOf(QSize(480, 300), Qt::red)});
    ReadyRecords ready(cache);

    EXPECT_TRUE(cache.pixmap(record, QSize(304, 184), Fit::Inside).isNull());
    // The event loop hasn't run in between, so the first decode is still under way; the second ask
    // must join it and not start another.
    EXPECT_TRUE(cache.pixmap(record, QSize(304, 184), Fit::Inside).isNull());
    EXPECT_EQ(cache.decodesStarted(), 1);

    ASSERT_TRUE(ready.wait(1));
    EXPECT_EQ(ready.records, std::vector<const Screenshot*>{&record});
    const QPixmap pixmap = cache.pixmap(record, QSize(304, 184), Fit::Inside);
    // The height is the tighter limit: 184/300 is less than 304/480, so the width becomes 480 *
    // 184 / 300 = 294.4, cut to 294.
    EXPECT_EQ(pixmap.size(), QSize(294, 184));
    EXPECT_TRUE(near(centreOf(pixmap), qRgb(255, 0, 0)));
    EXPECT_EQ(cache.decodesStarted(), 1);
}

TEST(ThumbnailCacheTest, EachBoxAndFitHasItsOwnPixmap)
{
    ThumbnailCache cache;
    Screenshot record(Screenshot::Fields{.thumbnailData = jpegOf(QSize(480, 300), Qt::blue)});

    EXPECT_EQ(decoded(cache, record, QSize(96, 60), Fit::Fill).size(), QSize(96, 60));
    EXPECT_EQ(decoded(cache, record, QSize(96, 96), Fit::Fill).size(), QSize(96, 96));
    // Fill gives the whole box, Inside keeps the picture's shape: 96 wide makes 96 * 300 / 480 =
    // 60 high.
    EXPECT_EQ(decoded(cache, record, QSize(96, 96), Fit::Inside).size(), QSize(96, 60));
    EXPECT_EQ(cache.decodesStarted(), 3);
}

TEST(ThumbnailCacheTest, EmptyOrBadBytesGiveNoPixmapAndAreNotDecodedAgain)
{
    for (const QByteArray& bytes : {QByteArray(), QByteArray("\xff\xd8 not a picture")}) {
        ThumbnailCache cache;
        Screenshot record(Screenshot::Fields{.thumbnailData = bytes});

        EXPECT_TRUE(decoded(cache, record, QSize(96, 60), Fit::Fill).isNull());
        EXPECT_TRUE(cache.pixmap(record, QSize(96, 60), Fit::Fill).isNull());
        // The failure is remembered: however often the same bytes are asked for, they are decoded
        // once.
        EXPECT_EQ(cache.decodesStarted(), 1);
    }
}

TEST(ThumbnailCacheTest, ANewThumbnailReplacesTheCachedOneAndOutrunsADecodeInProgress)
{
    ThumbnailCache cache;
    Screenshot record(Screenshot::Fields{.thumbnailData = jpegOf(QSize(160, 100), Qt::red)});
    ASSERT_FALSE(decoded(cache, record, QSize(96, 60), Fit::Fill).isNull());

    record.setThumbnailData(jpegOf(QSize(160, 100), Qt::green));
    // Starts the green decode and leaves it running; the null shows that the red pixmap is no
    // longer given out.
    EXPECT_TRUE(cache.pixmap(record, QSize(96, 60), Fit::Fill).isNull());
    record.setThumbnailData(jpegOf(QSize(160, 100), Qt::blue));
    const QPixmap pixmap = decoded(cache, record, QSize(96, 60), Fit::Fill);

    // One each for red, green and blue: the new bytes don't wait for the green decode or take over
    // its result.
    EXPECT_EQ(cache.decodesStarted(), 3);
    EXPECT_TRUE(near(centreOf(pixmap), qRgb(0, 0, 255)));
    // Time for the green decode to finish late; its result must not replace the blue pixmap.
    QTest::qWait(50);
    EXPECT_TRUE(near(centreOf(cache.pixmap(record, QSize(96, 60), Fit::Fill)), qRgb(0, 0, 255)));
}

TEST(ThumbnailCacheTest, ARecordDeletedWhileDecodingIsForgotten)
{
    ThumbnailCache cache;
    auto record =
        std::make_unique<Screenshot>(Screenshot::Fields{.thumbnailData = jpegOf(QSize(160, 100), Qt::red)});
    ReadyRecords ready(cache);
    cache.pixmap(*record, QSize(96, 60), Fit::Fill);

    // The decode is still running and its report would carry a pointer to this destroyed record,
    // so it must not be sent.
    record.reset();

    // Silence is the expected outcome, so this always waits its full time; hence 300 ms and not
    // the default ten seconds.
    EXPECT_FALSE(ready.wait(1, 300));
}

TEST(ThumbnailCacheTest, ThePixmapsStayWithinTheirBytes)
{
    // A 96 x 60 pixmap at 4 bytes a pixel takes 23,040 bytes, so four fit (92,160) and a fifth
    // doesn't (115,200).
    constexpr qint64 bound = 100 * 1000;
    ThumbnailCache cache(bound);
    const QByteArray bytes = jpegOf(QSize(160, 100), Qt::gray);
    // Keeps all the records alive, so a pixmap can leave the cache only for lack of room and not
    // because its record is gone.
    std::vector<std::unique_ptr<Screenshot>> records;
    for (int i = 0; i < 12; ++i) {
        records.push_back(std::make_unique<Screenshot>(Screenshot::Fields{.thumbnailData = bytes}));
        ASSERT_FALSE(decoded(cache, *records.back(), QSize(96, 60), Fit::Fill).isNull());
        EXPECT_LE(cache.cachedBytes(), bound);
    }

    // The cache must stay nearly full, dropping no more than it needs: four pixmaps are above the
    // limit of 76,960 bytes, three (69,120) are not.
    EXPECT_GT(cache.cachedBytes(), bound - 96 * 60 * 4);
    EXPECT_FALSE(cache.pixmap(*records.back(), QSize(96, 60), Fit::Fill).isNull());
    EXPECT_TRUE(cache.pixmap(*records.front(), QSize(96, 60), Fit::Fill).isNull()) << "the oldest went first";
}

TEST(ThumbnailCacheTest, RecordsReadFromTheStoreDecodeTheBytesOfTheirRow)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Library.sqlite"));
    {
        // This store is closed at the end of the block, so the records below are read from the
        // file and aren't the objects inserted here.
        ScreenshotStore store(path);
        for (const auto& [day, colour] : {std::pair(1, Qt::red), std::pair(2, Qt::blue)})
            store.mainContext().insert(new Screenshot(Screenshot::Fields{
                .createdAt = utc(2025, 3, day), .thumbnailData = jpegOf(QSize(160, 100), colour)}));
        store.mainContext().save();
    }
    ScreenshotStore store(path);
    const std::vector<Screenshot*> records = store.mainContext().fetchAll();
    ASSERT_EQ(records.size(), 2u);
    // No value means the bytes weren't loaded with the record, which is not the same as a
    // thumbnail that is empty.
    ASSERT_EQ(records[0]->thumbnailData(), std::nullopt);
    Screenshot goneRow(Screenshot::Fields{.thumbnailData = std::nullopt});
    // The file is there but holds only two records, so this row can't be found.
    goneRow.setStoredThumbnail({path, 99});
    Screenshot goneFile(Screenshot::Fields{.thumbnailData = std::nullopt});
    goneFile.setStoredThumbnail({folder.filePath(QStringLiteral("Missing.sqlite")), 1});
    ThumbnailCache cache;

    // The later day comes first, so the first record is the blue one of day 2.
    EXPECT_TRUE(near(centreOf(decoded(cache, *records[0], QSize(96, 60), Fit::Fill)), qRgb(0, 0, 255)));
    EXPECT_TRUE(near(centreOf(decoded(cache, *records[1], QSize(96, 60), Fit::Fill)), qRgb(255, 0, 0)));
    EXPECT_EQ(records[0]->thumbnailData(), std::nullopt) << "the bytes stay in the file";
    EXPECT_TRUE(decoded(cache, goneRow, QSize(96, 60), Fit::Fill).isNull());
    EXPECT_TRUE(decoded(cache, goneFile, QSize(96, 60), Fit::Fill).isNull());
    // SQLite by default creates a database that doesn't exist when it is opened; looking for a
    // thumbnail must not leave such a file behind.
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("Missing.sqlite"))));
}

// JPEG is named to the decoder; any other bytes are still recognised by their content.
TEST(ThumbnailCacheTest, ThumbnailsOfEveryReadableFormatDecode)
{
    const auto encoded = [](const char* format) {
        QImage image(QSize(480, 300), QImage::Format_RGB32);
        image.fill(Qt::green);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, format);
        return bytes;
    };
    for (const char* format : {"JPEG", "PNG", "BMP"}) {
        SCOPED_TRACE(format);
        ThumbnailCache cache;
        Screenshot record(Screenshot::Fields{.thumbnailData = encoded(format)});
        const QPixmap pixmap = decoded(cache, record, QSize(304, 184), Fit::Inside);
        EXPECT_EQ(pixmap.size(), QSize(294, 184));
        EXPECT_TRUE(near(centreOf(pixmap), qRgb(0, 255, 0)));
    }
}
