/*
 * Answers requests for an image's words from the cache, from a running recognition, or by starting
 * one. words() picks the source, start() runs the job on the pool, and finish() stores the result
 * and answers the waiters back on the GUI thread. Every answer goes through deliverLater(), so a
 * caller is never called back from inside its own request.
 */
#include "TextRecognizer.h"

#include "QuilloryCore/Text/TextRecognition.h"
#include "Tarnel/Editor/WorkerResult.h"

#include <QFutureWatcher>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>
#include <utility>

namespace {

bool isSameImage(const QImage& a, const QImage& b)
{
    return a.cacheKey() == b.cacheKey();
}

} // namespace

TextRecognizer::TextRecognizer()
    : TextRecognizer(
          [](const QImage& image, const QSizeF& size) { return TextRecognition::recognize(image, size); })
{}

TextRecognizer::TextRecognizer(Recognize recognize) : m_recognize(std::move(recognize))
{
    m_pool.setMaxThreadCount(QThread::idealThreadCount());
}

TextRecognizer::~TextRecognizer()
{
    // Queued jobs have to go first, or the wait would run them all to their end.
    m_pool.clear();
    waitForRecognitions();
}

void TextRecognizer::waitForRecognitions()
{
    m_pool.waitForDone();
}

TextRecognizer& TextRecognizer::shared()
{
    static TextRecognizer recognizer;
    return recognizer;
}

void TextRecognizer::words(const QImage& image, QObject* receiver, Delivery deliver)
{
    if (m_cache && isSameImage(m_cache->source, image)) {
        deliverLater(receiver, std::move(deliver), m_cache->words);
        return;
    }
    if (m_pending && isSameImage(m_pending->source, image)) {
        m_pending->waiters.push_back({receiver, std::move(deliver)});
        return;
    }
    // Checked before start(), so neither the cache nor m_pending ever holds a null image.
    if (image.isNull()) {
        deliverLater(receiver, std::move(deliver), {});
        return;
    }
    // A recognition this one replaces keeps running and still answers its own callers.
    m_pending = start(image);
    // Adding the waiter after the start is not too late: the watcher reports through the event
    // loop, which cannot run before this returns.
    m_pending->waiters.push_back({receiver, std::move(deliver)});
}

std::optional<TextRecognizer::Words> TextRecognizer::cachedWords(const QImage& image) const
{
    if (m_cache && isSameImage(m_cache->source, image))
        return m_cache->words;
    return std::nullopt;
}

std::shared_ptr<TextRecognizer::Recognition> TextRecognizer::start(const QImage& image)
{
    auto recognition = std::make_shared<Recognition>(Recognition{image, {}});
    // Owned by this object, so that nothing is delivered once it has gone.
    auto* watcher = new QFutureWatcher<Words>(this);
    // The lambda shares ownership of the recognition, so its waiters survive when m_pending moves
    // on to another image. Connecting before setFuture() keeps a quick end from being missed.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, recognition] {
        watcher->deleteLater();
        finish(*recognition, workerResult(*watcher, "Text recognition"));
    });
    // The job captures copies and touches no member from the worker. The size is in points: 200 ×
    // 100 pixels at ratio 2 give 100 × 50.
    watcher->setFuture(
        QtConcurrent::run(&m_pool, [recognize = m_recognize, image, size = image.deviceIndependentSize()] {
            return recognize(image, size);
        }));
    return recognition;
}

void TextRecognizer::finish(Recognition& recognition, const std::optional<Words>& words)
{
    // If image B has replaced A as pending, the end of A must leave B's entry alone, so that later
    // callers can still join it.
    if (m_pending && isSameImage(m_pending->source, recognition.source))
        m_pending.reset();
    if (words)
        m_cache = Entry{recognition.source, *words};
    // After a failure the waiters still get an answer, an empty list.
    for (Waiter& waiter : std::exchange(recognition.waiters, {}))
        deliverLater(waiter.receiver, std::move(waiter.deliver), words.value_or(Words()));
}

void TextRecognizer::deliverLater(QObject* receiver, Delivery deliver, const Words& words)
{
    if (!receiver || !deliver)
        return;
    // The receiver is the call's context, so Qt drops the queued call if it is destroyed first.
    QMetaObject::invokeMethod(
        receiver, [deliver = std::move(deliver), words] { deliver(words); }, Qt::QueuedConnection);
}
