#include "LeftoverAdoption.h"

#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

namespace {

// The pictures are read on a pool of their own, at low priority: a thousand of them queued on the
// global pool would keep everything else that uses it waiting, painting included (Qt's raster
// engine fills and draws large areas on the global pool's threads and waits for them on the GUI
// thread), and the GUI thread and those helpers come first for the processors. Two processors are
// also left free for them: with a reader on every processor, even at idle priority, a paint waited
// milliseconds longer for its helpers to be woken and run.
QThreadPool& readingPool()
{
    static QThreadPool* pool = [] {
        auto* made = new QThreadPool;
        made->setMaxThreadCount(std::max(1, QThread::idealThreadCount() - 2));
        return made;
    }();
    return *pool;
}

// The idle scheduling class, rather than a nice value: a reader at nice 10 still takes its processor
// from the GUI thread, and from the helpers that paint for it, for milliseconds at a time. The
// pictures come in later on a machine kept busy, never lost.
void lowerThisThreadsPriority()
{
    QThread::currentThread()->setPriority(QThread::IdlePriority);
}

} // namespace

QFuture<void> LeftoverAdoption::start(const QStringList& pictures, const Decode& decode,
                                      ScreenshotContext& context)
{
    auto* adoption = new LeftoverAdoption(pictures, decode, context);
    QFuture<void> done = adoption->m_done.future();
    // Enough to keep every reader busy while the GUI thread takes in what was read.
    for (int queued = 0; queued < readingPool().maxThreadCount() * 2; ++queued)
        adoption->readNext();
    adoption->finishWhenDone();
    return done;
}

LeftoverAdoption::LeftoverAdoption(const QStringList& pictures, const Decode& decode,
                                   ScreenshotContext& context)
    : m_context(context), m_recorded(LaunchRepairs::recordedPaths(context)), m_pictures(pictures),
      m_decode(decode)
{
    m_done.start();
    m_interval.setSingleShot(true);
    m_interval.setInterval(writeInterval);
    connect(&m_interval, &QTimer::timeout, this, &LeftoverAdoption::writeBatch);
}

void LeftoverAdoption::readNext()
{
    if (m_next == m_pictures.size())
        return;
    ++m_reading;
    QtConcurrent::run(&readingPool(), [decode = m_decode, path = m_pictures[m_next++]] {
        lowerThisThreadsPriority();
        return decode(path);
    }).then(this, [this](std::optional<LaunchRepairs::Leftover> leftover) { take(std::move(leftover)); });
}

void LeftoverAdoption::take(std::optional<LaunchRepairs::Leftover> leftover)
{
    --m_reading;
    readNext();
    if (leftover)
        m_pending.push_back(std::move(*leftover));
    if (!m_interval.isActive())
        writeBatch();
}

void LeftoverAdoption::writeBatch()
{
    if (m_pending.empty()) {
        finishWhenDone();
        return;
    }
    const auto batchEnd = m_pending.begin() + std::min(batchSize, qsizetype(m_pending.size()));
    const std::vector<LaunchRepairs::Leftover> batch(std::make_move_iterator(m_pending.begin()),
                                                     std::make_move_iterator(batchEnd));
    m_pending.erase(m_pending.begin(), batchEnd);
    LaunchRepairs::adoptLeftovers(batch, m_recorded, m_context);
    m_interval.start();
}

void LeftoverAdoption::finishWhenDone()
{
    if (m_reading > 0 || !m_pending.empty() || m_interval.isActive())
        return;
    m_done.finish();
    deleteLater();
}
