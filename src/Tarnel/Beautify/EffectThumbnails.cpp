/*
 * Renders one preview per overlay effect off the GUI thread and publishes them as a set. A build
 * cancels its predecessor, prepares a small image and an adjusted look, and hands copies to the
 * worker. The result comes back through a watcher to the GUI thread, which stores the pixmaps and
 * emits changed(). Each run has its own cancel flag, which both threads read.
 */
#include "EffectThumbnails.h"

#include "QuilloryCore/Image/Platform.h"
#include "Tarnel/Beautify/BeautifySwatches.h"

#include <QFutureWatcher>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent>
#include <algorithm>

namespace {

constexpr double sourceSide = 240;
constexpr double thumbnailSide = 200;
constexpr double leastPadding = 0.18;
constexpr quint32 darkBackdrop = 0x3A3A3C;

using Images = std::map<OverlayEffect, QImage>;

// What the worker gets: values only.
struct EffectJob
{
    QImage image;
    QSizeF size;
    BeautifyOptions look;
};

// One thread at low priority, so previews never compete with the editor's own renders.
QThreadPool& previewThread()
{
    struct LowPriorityThread : QThreadPool
    {
        LowPriorityThread()
        {
            setMaxThreadCount(1);
            setThreadPriority(QThread::LowPriority);
        }
    };
    static LowPriorityThread pool;
    return pool;
}

// Nothing when cancelled, or when a render fails (an exception would come back out of the
// watcher's result() on the GUI thread).
std::optional<Images> renderEffects(const EffectJob& job, const LookRenderer& renderer,
                                    const std::shared_ptr<std::atomic_bool>& cancelled)
{
    try {
        Images images;
        for (const OverlayEffect effect : allCases<OverlayEffect>()) {
            if (*cancelled)
                return std::nullopt;
            BeautifyOptions look = job.look;
            look.effect = effect;
            images.emplace(effect, renderer(job.image, job.size, look, thumbnailSide, true));
        }
        return images;
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace

EffectThumbnails::EffectThumbnails(QObject* parent) : QObject(parent) {}

EffectThumbnails::~EffectThumbnails()
{
    // The worker holds its own copies of the job and the flag, so it may outlast this object;
    // raising the flag just ends it sooner.
    cancel();
}

BeautifyOptions EffectThumbnails::effectLook(BeautifyOptions look)
{
    if (look.background.kind() == BeautifyBackground::Kind::None)
        look.background = BeautifyBackground::solid(RGB(darkBackdrop));
    // A padding of 0.1 becomes 0.18, while 0.3 stays.
    look.padding = std::max(look.padding, leastPadding);
    look.effect = OverlayEffect::None;
    look.crop.reset();
    look.rotationQuarterTurns = 0;
    return look;
}

QPixmap EffectThumbnails::thumbnail(OverlayEffect effect) const
{
    const auto found = m_thumbnails.find(effect);
    return found == m_thumbnails.end() ? QPixmap() : found->second;
}

void EffectThumbnails::cancel()
{
    // Raises the flag for the run that shares it, then lets go of it; the worker and the finish
    // handler keep it alive through their own pointers.
    if (m_cancelled)
        *m_cancelled = true;
    m_cancelled.reset();
}

void EffectThumbnails::build(const std::optional<QImage>& base, const BeautifyOptions& look,
                             LookRenderer renderer)
{
    cancel();
    // Without a base image no run starts, and the previews published earlier stay.
    if (!base)
        return;
    const QImage small = BeautifySwatches::downscaled(*base, sourceSide);
    std::optional<QImage> bitmap = Platform::imageForDrawing(small);
    if (!bitmap)
        return;
    // Each run needs a fresh flag: lowering a reused one would revive the run just cancelled.
    const auto cancelled = std::make_shared<std::atomic_bool>(false);
    m_cancelled = cancelled;
    const EffectJob job{std::move(*bitmap), small.deviceIndependentSize(), effectLook(look)};

    auto* watcher = new QFutureWatcher<std::optional<Images>>(this);
    // Connected before setFuture(), so that a run that ends at once is not missed.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, cancelled] {
        const std::optional<Images> images = watcher->result();
        watcher->deleteLater();
        // Tested again here because a run can complete first and be cancelled while its finished
        // signal is still queued.
        if (*cancelled || !images)
            return;
        m_thumbnails.clear();
        // Pixmaps are made here on the GUI thread, which is why the worker returns plain images.
        for (const auto& [effect, image] : *images)
            m_thumbnails.emplace(effect, QPixmap::fromImage(image));
        Q_EMIT changed();
    });
    watcher->setFuture(QtConcurrent::run(&previewThread(), [job, renderer = std::move(renderer), cancelled] {
        return renderEffects(job, renderer, cancelled);
    }));
}
