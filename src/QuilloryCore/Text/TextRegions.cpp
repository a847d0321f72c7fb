#include "TextRegions.h"

#include <algorithm>
#include <cstdlib>

namespace TextRegions {

namespace {

// A step of grey between neighbouring pixels that counts as an edge: text strokes, not gradients
// or the faint tints that set panels apart.
constexpr int edgeStep = 24;
// A line that crosses one border between two plain areas is still blank; one that crosses a
// stroke of a letter, a rule or a button meets at least two edges.
constexpr int maxEdgesOfBlankLine = 1;
// Lines of small text are set a few blank rows apart.
constexpr int minRowGap = 3;
// Wider than the space between two words of small text, so that a line stays in one piece and
// keeps one line box; about as narrow as the gaps between the columns of a table.
constexpr int minColumnGap = 24;
// Larger text spaces its words wider. A word space is under half an em, while a line of text (even
// one of x-height letters only) is at least about half an em high: a gap as wide as the tallest line
// beside it is never a space between words. Ink runs taller than this are not lines of text (a
// picture, or lines set too close to part) and keep the minimum.
constexpr int maxLineHeight = 200;
// Blank border kept around a region's ink, where its cell has room for it.
constexpr int margin = 4;
// About eight lines of small text: enough to spread the recogniser's cost per call, little enough
// that one region does not hold up the others.
constexpr int maxJoinedHeight = 160;

// [begin, end) along one axis of a cell, relative to the cell.
struct Run
{
    int begin;
    int end;
};

bool isEdge(int a, int b)
{
    return std::abs(a - b) > edgeStep;
}

std::vector<bool> blankRows(const QImage& gray, const QRect& cell)
{
    std::vector<bool> blank(cell.height());
    for (int y = 0; y < cell.height(); ++y) {
        const uchar* row = gray.constScanLine(cell.top() + y) + cell.left();
        int edges = 0;
        for (int x = 1; x < cell.width() && edges <= maxEdgesOfBlankLine; ++x)
            edges += isEdge(row[x], row[x - 1]);
        blank[y] = edges <= maxEdgesOfBlankLine;
    }
    return blank;
}

std::vector<bool> blankColumns(const QImage& gray, const QRect& cell)
{
    // Row by row, so that the image is read in memory order.
    std::vector<int> edges(cell.width(), 0);
    const uchar* previous = gray.constScanLine(cell.top()) + cell.left();
    for (int y = 1; y < cell.height(); ++y) {
        const uchar* row = gray.constScanLine(cell.top() + y) + cell.left();
        for (int x = 0; x < cell.width(); ++x)
            edges[x] += isEdge(row[x], previous[x]);
        previous = row;
    }
    std::vector<bool> blank(cell.width());
    for (int x = 0; x < cell.width(); ++x)
        blank[x] = edges[x] <= maxEdgesOfBlankLine;
    return blank;
}

// The stretches that are not blank, split wherever at least `minGap` blank lines follow each
// other; shorter blank stretches stay inside a run.
std::vector<Run> inkRuns(const std::vector<bool>& blank, int minGap)
{
    std::vector<Run> runs;
    const int count = int(blank.size());
    int gapStart = -1;
    for (int i = 0; i < count; ++i) {
        if (blank[i]) {
            if (gapStart < 0)
                gapStart = i;
            continue;
        }
        if (runs.empty() || (gapStart >= 0 && i - gapStart >= minGap))
            runs.push_back({i, i + 1});
        else
            runs.back().end = i + 1;
        gapStart = -1;
    }
    return runs;
}

// The cells of the runs along one axis: each reaches to the middle of the gaps on either side, or
// to the edge of the parent cell.
std::vector<Run> cellsAround(const std::vector<Run>& runs, int length)
{
    std::vector<Run> cells;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const int begin = i == 0 ? 0 : (runs[i - 1].end + runs[i].begin) / 2;
        const int end = i + 1 == runs.size() ? length : (runs[i].end + runs[i + 1].begin) / 2;
        cells.push_back({begin, end});
    }
    return cells;
}

void split(const QImage& gray, const QRect& cell, std::vector<QRect>& regions);

int columnGap(const std::vector<Run>& rows)
{
    int gap = minColumnGap;
    for (const Run& row : rows) {
        if (const int height = row.end - row.begin; height <= maxLineHeight)
            gap = std::max(gap, height);
    }
    return gap;
}

// A cell without a further cut: its ink with a margin taken from its own blank surroundings.
QRect leaf(const QRect& cell, const Run& rows, const Run& columns)
{
    const QRect ink(cell.left() + columns.begin, cell.top() + rows.begin, columns.end - columns.begin,
                    rows.end - rows.begin);
    return ink.adjusted(-margin, -margin, margin, margin).intersected(cell);
}

void splitColumns(const QImage& gray, const QRect& cell, const std::vector<Run>& columns,
                  std::vector<QRect>& regions)
{
    for (const Run& part : cellsAround(columns, cell.width()))
        split(gray, QRect(cell.left() + part.begin, cell.top(), part.end - part.begin, cell.height()),
              regions);
}

// Lines that cannot be cut further are joined to their neighbours up to maxJoinedHeight; a line
// that splits into several regions stands alone.
void splitRows(const QImage& gray, const QRect& cell, const std::vector<Run>& rows,
               std::vector<QRect>& regions)
{
    QRect joined;
    for (const Run& part : cellsAround(rows, cell.height())) {
        std::vector<QRect> inside;
        split(gray, QRect(cell.left(), cell.top() + part.begin, cell.width(), part.end - part.begin), inside);
        if (inside.size() == 1) {
            const QRect widened = joined.isNull() ? inside.front() : joined.united(inside.front());
            if (!joined.isNull() && widened.height() > maxJoinedHeight) {
                regions.push_back(joined);
                joined = inside.front();
            } else {
                joined = widened;
            }
            continue;
        }
        if (!joined.isNull())
            regions.push_back(std::exchange(joined, QRect()));
        regions.insert(regions.end(), inside.begin(), inside.end());
    }
    if (!joined.isNull())
        regions.push_back(joined);
}

void split(const QImage& gray, const QRect& cell, std::vector<QRect>& regions)
{
    const std::vector<Run> rows = inkRuns(blankRows(gray, cell), minRowGap);
    const std::vector<Run> columns = inkRuns(blankColumns(gray, cell), columnGap(rows));
    if (rows.empty() || columns.empty())
        return;
    if (columns.size() > 1)
        splitColumns(gray, cell, columns, regions);
    else if (rows.size() > 1)
        splitRows(gray, cell, rows, regions);
    else
        regions.push_back(leaf(cell, rows.front(), columns.front()));
}

} // namespace

std::vector<QRect> find(const QImage& gray)
{
    std::vector<QRect> regions;
    if (!gray.isNull())
        split(gray, gray.rect(), regions);
    return regions;
}

} // namespace TextRegions
