#pragma once

// Splits a loop over many independent items across the global thread pool. The calling thread
// works too and never waits for a helper that has not started, so a call from inside a pool
// thread (a background render) cannot deadlock when the pool is full. The number of threads is
// the pool's maximum thread count, the caller included.

#include <QtGlobal>
#include <functional>

namespace Parallel {

// Calls work(begin, end) on consecutive ranges of at most `grain` items that together cover
// [0, count), each range exactly once; returns when all are done.
void forRanges(int count, int grain, const std::function<void(int begin, int end)>& work);

// At least `grain`, and enough items that a range holds some tens of thousands of steps when one
// item takes itemSteps: a small loop then runs on the calling thread alone, where waking helpers
// would cost more than the work.
int grainFor(int grain, qint64 itemSteps);

} // namespace Parallel
