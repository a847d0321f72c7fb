#pragma once

// The recognised words of the image recognised last, shared by the canvas's text-aware tools so that
// switching tools, hovering and clicking on one screenshot run text recognition once.
//
// One entry deep: the words of one image, and at most one recognition waiting to become that entry.
// Images are matched by identity (QImage::cacheKey(): copies of one image share it, an equal image
// made separately does not); the entry keeps a copy of its image, so the key cannot be reused while it
// lives. Nothing is evicted except by replacement and no recognition is cancelled: when recognitions
// of two images overlap, each writes the entry when it ends, so the one that ended last stays.
//
// GUI thread only. Recognition runs on a worker with a copy of the image and its size, on threads of
// its own, as many as the recognition engines kept warm: a recognition holds its thread while it
// waits for engines, and on the global pool several would hold back preview renders and the band
// helpers of the filters. A recognition that fails gives no words and leaves the entry as it was.
// Words reach each caller through its own callback rather than a shared QFuture, because a QFuture
// keeps only the continuation attached last: callers joining one recognition would silently drop
// each other.

#include "QuilloryCore/Text/RecognizedWord.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QThreadPool>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TextRecognizer final : public QObject
{
    Q_OBJECT

public:
    using Words = std::vector<RecognizedWord>;
    // Runs on a worker: the words of the image, boxes in units of `size`, empty when none are found.
    using Recognize = std::function<Words(const QImage& image, const QSizeF& size)>;
    using Delivery = std::function<void(const Words& words)>;

    // Recognises with TextRecognition::recognize.
    TextRecognizer();
    explicit TextRecognizer(Recognize recognize);
    // Recognitions not yet started are dropped; running ones are waited for.
    ~TextRecognizer() override;

    // The canvas's one instance, living for the whole process.
    static TextRecognizer& shared();

    // Hands the words of this very image (possibly none) to `deliver` on a later turn of the event
    // loop, unless `receiver` is null or has been destroyed by then: the cached words, else those of the
    // running recognition of this image, else those of a new one (in image units: its size in points). An
    // image without pixels gets no words, and neither the entry nor the running recognition change.
    // An empty `deliver` only warms the cache.
    void words(const QImage& image, QObject* receiver, Delivery deliver);

    // Forgets the entry, letting go of its image; a running recognition still fills it when it ends.
    void releaseCache() { m_cache.reset(); }

    // The cached words when the entry belongs to this very image, else nothing. Starts no work.
    std::optional<Words> cachedWords(const QImage& image) const;

    // Blocks until every recognition started so far has ended on its worker; their words still
    // arrive through the event loop.
    void waitForRecognitions();

private:
    struct Waiter
    {
        QPointer<QObject> receiver;
        Delivery deliver;
    };

    struct Recognition
    {
        QImage source;
        std::vector<Waiter> waiters;
    };

    struct Entry
    {
        QImage source;
        Words words;
    };

    std::shared_ptr<Recognition> start(const QImage& image);
    void finish(Recognition& recognition, const std::optional<Words>& words);
    static void deliverLater(QObject* receiver, Delivery deliver, const Words& words);

    Recognize m_recognize;
    QThreadPool m_pool;
    std::optional<Entry> m_cache;
    std::shared_ptr<Recognition> m_pending;
};
