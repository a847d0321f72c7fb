/*
 * Checks how text recognition is shared, cached and delivered. Requests go through
 * TextRecognizer::words, which runs the recognition in the background and hands the words to a
 * callback on a later turn of the event loop, so tests wait by running that loop. Recognitions
 * counts the runs and can hold one image back, which makes the order of overlapping runs
 * predictable. The last test replaces the recognition with one that throws.
 */
#include "Tarnel/Editor/TextRecognizer.h"

#include "QuilloryCore/Text/TextRecognition.h"
#include "Support/CapturedMessages.h"

#include <QFont>
#include <QPainter>
#include <QTest>
#include <QThreadPool>
#include <atomic>
#include <future>
#include <gtest/gtest.h>
#include <memory>

namespace {

using Words = TextRecognizer::Words;

// One line of black DejaVu text on white, large enough to be read reliably.
QImage textImage(const QString& text)
{
    QImage image(480, 80, QImage::Format_RGBA8888_Premultiplied);
    image.fill(Qt::white);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(28);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPointF(20, 50), text);
    return image;
}

// Real recognition that counts how often it runs; recognitions of one chosen image wait until
// released, so that a test can act while they run.
class Recognitions
{
public:
    // Frees a recognition that is still held, so that its worker can end.
    ~Recognitions() { release(); }

    // The returned function keeps a pointer to this object, which therefore has to outlive the
    // recogniser that calls it.
    TextRecognizer::Recognize function()
    {
        return [this](const QImage& image, const QSizeF& size) {
            ++m_count;
            // The run is counted before it waits, so count() shows that a held recognition has
            // started. Images are told apart by cacheKey(), which copies sharing the same pixel
            // data have in common.
            if (image.cacheKey() == m_heldKey)
                m_released.wait();
            return TextRecognition::recognize(image, size);
        };
    }

    // Must be called before the image is asked for, as the key is looked at once, when the run
    // starts.
    void holdBack(const QImage& image) { m_heldKey = image.cacheKey(); }

    void release()
    {
        // A promise can be fulfilled only once and throws on a second try. TearDown and the
        // destructor both release, so the exchange lets just the first call through.
        if (!m_isReleased.exchange(true))
            m_release.set_value();
    }

    int count() const { return m_count; }

private:
    std::atomic<int> m_count = 0;
    std::atomic<qint64> m_heldKey = 0;
    std::promise<void> m_release;
    std::shared_future<void> m_released = m_release.get_future().share();
    std::atomic<bool> m_isReleased = false;
};

class TextRecognizerTest : public ::testing::Test
{
protected:
    // Before the recogniser waits for its recognitions as it goes.
    void TearDown() override { m_recognitions.release(); }

    // Asks for the image's words on behalf of m_receiver; `delivered` gets them when they arrive.
    void ask(const QImage& image, std::optional<Words>& delivered, QObject* receiver = nullptr)
    {
        // The callback writes through a reference, so `delivered` has to live until the words
        // arrive or the receiver is gone.
        m_recognizer.words(image, receiver ? receiver : &m_receiver,
                           [&delivered](const Words& words) { delivered = words; });
    }

    // Runs the event loop while it waits, without which no delivery would happen. The limit is
    // generous because real recognition is slow.
    static bool arrives(const std::optional<Words>& delivered)
    {
        return QTest::qWaitFor([&] { return delivered.has_value(); }, 60'000);
    }

    const QImage m_foxes = textImage(QStringLiteral("Quick brown foxes"));
    const QImage m_dogs = textImage(QStringLiteral("jump over lazy dogs"));
    // The order of these members matters: the recogniser is destroyed first, while the counter and
    // the receiver that its recognitions use still exist.
    Recognitions m_recognitions;
    QObject m_receiver;
    TextRecognizer m_recognizer{m_recognitions.function()};
};

} // namespace

TEST_F(TextRecognizerTest, CallersOfOneImageShareOneRecognitionAndThenTheCache)
{
    std::optional<Words> first, second, later;

    ask(m_foxes, first);
    ask(m_foxes, second);
    // The event loop has not run since the requests, so no result can have reached the cache.
    EXPECT_EQ(m_recognizer.cachedWords(m_foxes), std::nullopt);
    ASSERT_TRUE(arrives(first));
    ASSERT_TRUE(arrives(second));
    // A plain copy of a QImage shares its data and its cacheKey(), so it counts as the same image.
    const QImage sameObject = m_foxes;
    ask(sameObject, later);
    EXPECT_FALSE(later) << "delivered on a later turn of the event loop, even from the cache";
    ASSERT_TRUE(arrives(later));

    EXPECT_EQ(first->size(), 3u);
    EXPECT_EQ(second, first);
    EXPECT_EQ(later, first);
    EXPECT_EQ(m_recognizer.cachedWords(m_foxes), first);
    EXPECT_EQ(m_recognitions.count(), 1);
}

TEST_F(TextRecognizerTest, HoldsOneImageMatchedByIdentity)
{
    std::optional<Words> foxes, samePixels, dogs, foxesAgain;
    // copy() makes new pixel data with a key of its own, so equal pixels alone do not find the
    // cached words.
    const QImage equalCopy = m_foxes.copy();

    ask(m_foxes, foxes);
    ASSERT_TRUE(arrives(foxes));
    EXPECT_EQ(m_recognizer.cachedWords(equalCopy), std::nullopt);
    ask(equalCopy, samePixels);
    ASSERT_TRUE(arrives(samePixels));
    ask(m_dogs, dogs);
    ASSERT_TRUE(arrives(dogs));
    EXPECT_EQ(m_recognizer.cachedWords(m_foxes), std::nullopt);
    ask(m_foxes, foxesAgain);
    ASSERT_TRUE(arrives(foxesAgain));

    EXPECT_EQ(samePixels, foxes);
    EXPECT_EQ(dogs->size(), 4u);
    EXPECT_EQ(foxesAgain, foxes);
    // Foxes, their copy, dogs and foxes again: each request replaced the one cached image, so the
    // last one had to run anew.
    EXPECT_EQ(m_recognitions.count(), 4);
}

// The foxes are asked for first but held back, so the dogs end first and are cached, until the
// foxes end and take their place.
TEST_F(TextRecognizerTest, OverlappingRecognitionsAnswerEachCallerAndTheLastToEndStays)
{
    std::optional<Words> foxes, dogs;
    m_recognitions.holdBack(m_foxes);

    ask(m_foxes, foxes);
    ask(m_dogs, dogs);
    ASSERT_TRUE(arrives(dogs));
    EXPECT_EQ(m_recognizer.cachedWords(m_dogs), dogs);
    EXPECT_FALSE(foxes);
    m_recognitions.release();
    ASSERT_TRUE(arrives(foxes));

    EXPECT_EQ(foxes->size(), 3u);
    EXPECT_EQ(dogs->size(), 4u);
    EXPECT_EQ(m_recognizer.cachedWords(m_foxes), foxes);
    EXPECT_EQ(m_recognizer.cachedWords(m_dogs), std::nullopt);
    EXPECT_EQ(m_recognitions.count(), 2);
}

TEST_F(TextRecognizerTest, ImageWithoutTextIsCachedWithoutWords)
{
    QImage blank(200, 100, QImage::Format_RGBA8888_Premultiplied);
    blank.fill(Qt::white);
    std::optional<Words> first, again;

    ask(blank, first);
    ASSERT_TRUE(arrives(first));
    ask(blank, again);
    ASSERT_TRUE(arrives(again));

    // An empty list means recognised without finding words and is cached as such; std::nullopt
    // would mean not cached, and the second request would have run again.
    EXPECT_EQ(first, Words());
    EXPECT_EQ(again, Words());
    EXPECT_EQ(m_recognizer.cachedWords(blank), Words());
    EXPECT_EQ(m_recognitions.count(), 1);
}

// The request without pixels comes while the foxes are cached and the dogs are running. The count
// of 2 shows that it started no run and that the later request for the dogs joined the running
// one.
TEST_F(TextRecognizerTest, ImageWithoutPixelsGetsNoWordsAndLeavesCacheAndRunningRecognition)
{
    std::optional<Words> foxes, none, dogs, dogsJoined;
    ask(m_foxes, foxes);
    ASSERT_TRUE(arrives(foxes));
    m_recognitions.holdBack(m_dogs);
    ask(m_dogs, dogs);

    ask(QImage(), none);
    ASSERT_TRUE(arrives(none));
    EXPECT_EQ(none, Words());
    EXPECT_EQ(m_recognizer.cachedWords(QImage()), std::nullopt);
    EXPECT_EQ(m_recognizer.cachedWords(m_foxes), foxes);
    ask(m_dogs, dogsJoined);
    m_recognitions.release();
    ASSERT_TRUE(arrives(dogsJoined));

    EXPECT_EQ(dogs, dogsJoined);
    EXPECT_EQ(m_recognitions.count(), 2);
}

TEST_F(TextRecognizerTest, DestroyedReceiverGetsNothingWhileTheCacheIsStillWritten)
{
    std::optional<Words> lostWhileRunning, lostFromCache, after;
    auto receiver = std::make_unique<QObject>();

    ask(m_foxes, lostWhileRunning, receiver.get());
    // The receiver goes before the event loop can deliver anything, so the words have no one to go
    // to but the cache.
    receiver.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_recognizer.cachedWords(m_foxes).has_value(); }, 60'000));
    receiver = std::make_unique<QObject>();
    ask(m_foxes, lostFromCache, receiver.get());
    // Even cached words are delivered later, which leaves time to destroy this receiver before its
    // delivery.
    receiver.reset();
    ask(m_foxes, after);
    ASSERT_TRUE(arrives(after));

    EXPECT_FALSE(lostWhileRunning);
    EXPECT_FALSE(lostFromCache);
    EXPECT_EQ(after->size(), 3u);
    EXPECT_EQ(m_recognitions.count(), 1);
}

TEST_F(TextRecognizerTest, ARunningRecognitionHoldsNoThreadOfTheGlobalPool)
{
    std::optional<Words> foxes;
    m_recognitions.holdBack(m_foxes);

    ask(m_foxes, foxes);
    // Waits until the recognition is really running and held, as an idle pool would prove nothing
    // before that.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_recognitions.count() == 1; }, 60'000));

    EXPECT_EQ(QThreadPool::globalInstance()->activeThreadCount(), 0);
    m_recognitions.release();
    ASSERT_TRUE(arrives(foxes));
    EXPECT_EQ(foxes->size(), 3u);
}

// The exception must not leave the worker: the caller gets an empty list, but nothing is cached,
// so the second request runs again. Two runs give two log lines.
TEST(TextRecognizerFailure, AFailedRecognitionGivesNoWordsLogsOneLineAndIsTriedAgain)
{
    const CapturedMessages messages;
    std::atomic<int> runs = 0;
    TextRecognizer recognizer([&runs](const QImage&, const QSizeF&) -> Words {
        ++runs;
        throw std::bad_alloc();
    });
    const QImage image = textImage(QStringLiteral("Quick brown foxes"));
    QObject receiver;
    std::optional<Words> first, again;

    recognizer.words(image, &receiver, [&](const Words& words) { first = words; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.has_value(); }, 60'000));
    recognizer.words(image, &receiver, [&](const Words& words) { again = words; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return again.has_value(); }, 60'000));

    EXPECT_EQ(first, Words());
    EXPECT_EQ(again, Words());
    EXPECT_EQ(recognizer.cachedWords(image), std::nullopt);
    EXPECT_EQ(runs, 2);
    ASSERT_EQ(messages.lines().size(), 2);
    EXPECT_TRUE(messages.lines().front().startsWith(QStringLiteral("Text recognition failed")));
}
