#pragma once

// Passes over the rows of a large image are bound by memory speed, and a few threads together move
// a 5K screen about twice as fast as one. The calling thread takes part, so a busy pool only slows
// such a pass down.

#include <QtGlobal>
#include <functional>

namespace RowBands {

// Calls `rows(first, count)` for bands that together cover rows 0 to rowCount − 1 once, on up to a
// few threads when the rows hold more than a megabyte.
void forEach(int rowCount, qsizetype bytesPerRow, const std::function<void(int first, int count)>& rows);

} // namespace RowBands
