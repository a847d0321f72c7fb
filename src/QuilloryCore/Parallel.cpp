#include "Parallel.h"

#include <algorithm>
#include <climits>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

#include <QThreadPool>

namespace Parallel {

namespace {

// Shared with the helpers, which may outlive the call: a helper that starts after every range
// was taken returns without touching the caller's work function.
struct Ranges
{
    Ranges(int count, int grain, const std::function<void(int, int)>& work)
        : count(count), grain(grain), chunks((count + grain - 1) / grain), work(&work)
    {
    }

    // Runs ranges until none is left to take.
    void run()
    {
        int done = 0;
        for (int chunk = next++; chunk < chunks; chunk = next++) {
            const int begin = chunk * grain;
            (*work)(begin, std::min(count, begin + grain));
            ++done;
        }
        if (done == 0)
            return;
        std::lock_guard lock(mutex);
        finished += done;
        if (finished == chunks)
            allFinished.notify_all();
    }

    void waitUntilFinished()
    {
        std::unique_lock lock(mutex);
        allFinished.wait(lock, [this] { return finished == chunks; });
    }

    const int count;
    const int grain;
    const int chunks;
    const std::function<void(int, int)>* work;
    std::atomic<int> next = 0;
    std::mutex mutex;
    std::condition_variable allFinished;
    int finished = 0;
};

} // namespace

void forRanges(int count, int grain, const std::function<void(int begin, int end)>& work)
{
    if (count <= 0)
        return;
    const auto ranges = std::make_shared<Ranges>(count, std::max(1, grain), work);
    // The global pool is gone once the process is ending; a save still finishing then works alone.
    QThreadPool* pool = QThreadPool::globalInstance();
    const int helpers = pool ? std::min(pool->maxThreadCount(), ranges->chunks) - 1 : 0;
    for (int i = 0; i < helpers; ++i) {
        if (!pool->tryStart([ranges] { ranges->run(); }))
            break;
    }
    ranges->run();
    ranges->waitUntilFinished();
}

int grainFor(int grain, qint64 itemSteps)
{
    constexpr qint64 stepsPerRange = 1 << 16;
    const qint64 items = stepsPerRange / std::max<qint64>(1, itemSteps);
    return int(std::clamp<qint64>(items, std::max(1, grain), INT_MAX));
}

} // namespace Parallel
