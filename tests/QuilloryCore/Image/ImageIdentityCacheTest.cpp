/*
 * Checks a cache that finds the result computed for a QImage by the identity of the picture's
 * pixel data, not by its colours. The tests request results through resultFor, look them up
 * through cachedResult and count the real work with computations. Whether the cache still holds a
 * bitmap is read from QImage's implicit sharing: isDetached is true once the test has the sole
 * reference.
 */
#include "QuilloryCore/Image/ImageIdentityCache.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

// Fills fresh pixel memory on each call, so two pictures of the same colour are equal but have
// different cache keys.
QImage picture(QRgb color)
{
    QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

QImage inverted(const QImage& source)
{
    QImage result = source.copy();
    result.invertPixels();
    return result;
}

// A result this test alone holds shows that the cache has let go of its entry.
TEST(ImageIdentityCache, KeepsOneResultPerHeldPictureAndDropsThoseOfGonePictures)
{
    ImageIdentityCache cache;
    const QImage first = picture(qRgb(10, 20, 30));
    const QImage second = picture(qRgb(10, 20, 30));
    std::optional<QImage> gone = picture(qRgb(200, 0, 0));

    const QImage firstResult = cache.resultFor(first, inverted);
    cache.resultFor(second, inverted);
    const QImage goneResult = cache.resultFor(*gone, inverted);
    EXPECT_EQ(cache.computations(), 3);
    // QImage(first) shares the pixel data and so the cache key of first, which makes this a hit:
    // the count stays at 3.
    cache.resultFor(QImage(first), inverted);
    cache.resultFor(second, inverted);
    EXPECT_EQ(cache.computations(), 3);
    EXPECT_EQ(cache.cachedResult(first)->cacheKey(), firstResult.cacheKey());
    // A deep copy has equal pixels under a new key, so it finds nothing.
    EXPECT_FALSE(cache.cachedResult(first.copy()));

    gone.reset();
    // Losing the picture does not drop its entry at once; the entry goes during the next resultFor
    // call, here one for an unrelated picture.
    EXPECT_FALSE(goneResult.isDetached());
    cache.resultFor(picture(qRgb(0, 0, 200)), inverted);
    EXPECT_TRUE(goneResult.isDetached());
    EXPECT_FALSE(firstResult.isDetached());
    EXPECT_TRUE(cache.cachedResult(second));
}

TEST(ImageIdentityCache, KeepsAtMostItsCapacityDroppingTheLeastRecentlyUsed)
{
    ImageIdentityCache cache(2);
    const QImage a = picture(qRgb(1, 0, 0));
    const QImage b = picture(qRgb(2, 0, 0));
    const QImage c = picture(qRgb(3, 0, 0));
    cache.resultFor(a, inverted);
    cache.resultFor(b, inverted);
    // A lookup counts as a use: b becomes the oldest entry, so c pushes out b and not a.
    cache.cachedResult(a);
    cache.resultFor(c, inverted);
    EXPECT_TRUE(cache.cachedResult(a));
    EXPECT_FALSE(cache.cachedResult(b));
    EXPECT_TRUE(cache.cachedResult(c));
}

// Each result takes 8 × 8 × 4 = 256 bytes: a bound of 600 keeps two, and a bound below one result
// still keeps the newest.
TEST(ImageIdentityCache, KeepsResultsWithinItsBytesDroppingTheLeastRecentlyUsed)
{
    const QImage a = picture(qRgb(1, 0, 0));
    const QImage b = picture(qRgb(2, 0, 0));
    const QImage c = picture(qRgb(3, 0, 0));
    struct Case
    {
        qsizetype maximumBytes;
        bool aKept, bKept;
    } const cases[] = {{600, true, false}, {100, false, false}, {1000, true, true}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.maximumBytes);
        // Three entries stay below the capacity of 8, so the bytes alone decide: 3 × 256 = 768
        // fits in 1000 but not in 600.
        ImageIdentityCache cache(8, test.maximumBytes);
        cache.resultFor(a, inverted);
        cache.resultFor(b, inverted);
        cache.cachedResult(a);
        cache.resultFor(c, inverted);
        EXPECT_EQ(bool(cache.cachedResult(a)), test.aKept);
        EXPECT_EQ(bool(cache.cachedResult(b)), test.bKept);
        EXPECT_TRUE(cache.cachedResult(c));
    }
}

TEST(ImageIdentityCache, ClearingLetsGoOfEveryResultAndSource)
{
    ImageIdentityCache cache;
    const QImage source = picture(qRgb(1, 2, 3));
    const QImage result = cache.resultFor(source, inverted);
    cache.clear();
    EXPECT_TRUE(source.isDetached());
    EXPECT_TRUE(result.isDetached());
    EXPECT_FALSE(cache.cachedResult(source));
}

TEST(ImageIdentityCache, NullResultIsNotKept)
{
    ImageIdentityCache cache;
    const QImage source = picture(qRgb(1, 2, 3));
    // The null result is handed back and the run is counted, but no entry is made for the source.
    EXPECT_TRUE(cache.resultFor(source, [](const QImage&) { return QImage(); }).isNull());
    EXPECT_FALSE(cache.cachedResult(source));
    EXPECT_EQ(cache.computations(), 1);
}

} // namespace
