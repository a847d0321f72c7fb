/*
 * Splits rows into bands and runs the callback on them, several at once for large images,
 * returning when all are done.
 */
#include "RowBands.h"

#include <QThread>
#include <QtConcurrent/QtConcurrentMap>
#include <algorithm>
#include <vector>

namespace {

constexpr qsizetype parallelBytes = 1 << 20;
constexpr int threads = 4;

} // namespace

namespace RowBands {

void forEach(int rowCount, qsizetype bytesPerRow, const std::function<void(int first, int count)>& rows)
{
    const int bands = qsizetype(rowCount) * bytesPerRow < parallelBytes
                          ? 1
                          : std::clamp(QThread::idealThreadCount(), 1, threads);
    // Rounded up, so 10 rows in 4 bands start at 0, 3, 6 and 9, the last holding one.
    const int rowsPerBand = std::max(1, (rowCount + bands - 1) / bands);
    std::vector<int> firstRows;
    for (int first = 0; first < rowCount; first += rowsPerBand)
        firstRows.push_back(first);
    // No rows also end here, as one call with a count of 0.
    if (firstRows.size() < 2) {
        rows(0, rowCount);
        return;
    }
    QtConcurrent::blockingMap(firstRows,
                              [&](int first) { rows(first, std::min(rowsPerBand, rowCount - first)); });
}

} // namespace RowBands
