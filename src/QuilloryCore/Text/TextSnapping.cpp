/*
 * Orders recognised words into lines and turns a drag or an area into rectangles. `lines` does the
 * ordering: it drops words without finite boxes, sorts the rest by height and left edge, groups
 * neighbours and then sorts each group across. `rects` and `wordRects` both walk the words in the
 * order that `joined` gives, so they follow one reading order.
 */
#include "TextSnapping.h"

#include "QuilloryCore/Geometry.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace TextSnapping {

namespace {

bool isFinite(const QRectF& r)
{
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) &&
           std::isfinite(r.height());
}

// Higher lines first; on one height, the word further left.
bool readsBefore(const RecognizedWord& a, const RecognizedWord& b)
{
    const double aMid = Geometry::midY(a.lineRect);
    const double bMid = Geometry::midY(b.lineRect);
    // Compared exactly, since a tolerance would not carry over from pair to pair and the sort
    // needs a consistent order; nearness is judged later by `sameLine`.
    if (aMid != bMid)
        return aMid < bMid;
    return Geometry::minX(a.rect) < Geometry::minX(b.rect);
}

bool sameLine(const RecognizedWord& last, const RecognizedWord& word)
{
    if (Geometry::equal(last.lineRect, word.lineRect))
        return true;
    // For line heights 20 and 12 the limit is 6: centres 5 apart share a line, centres 6 apart do
    // not. Equal boxes return earlier because boxes of zero height could never pass this test.
    const double halfHeight =
        0.5 * std::min(Geometry::height(last.lineRect), Geometry::height(word.lineRect));
    return halfHeight > std::abs(Geometry::midY(last.lineRect) - Geometry::midY(word.lineRect));
}

std::vector<RecognizedWord> joined(const std::vector<Line>& lines)
{
    std::vector<RecognizedWord> words;
    for (const Line& line : lines)
        words.insert(words.end(), line.begin(), line.end());
    return words;
}

} // namespace

std::vector<Line> lines(const std::vector<RecognizedWord>& words)
{
    std::vector<RecognizedWord> sorted;
    std::copy_if(words.begin(), words.end(), std::back_inserter(sorted),
                 [](const RecognizedWord& word) { return isFinite(word.rect) && isFinite(word.lineRect); });
    std::stable_sort(sorted.begin(), sorted.end(), readsBefore);

    // Each word is compared with the word added just before it, not with the sorted line.
    std::vector<Line> result;
    // Lines can drift: with heights of 10 and centres at 10, 14 and 18, each step of 4 is below 5,
    // so all three join though the ends lie 8 apart.
    for (const RecognizedWord& word : sorted) {
        if (!result.empty() && sameLine(result.back().back(), word))
            result.back().push_back(word);
        else
            result.push_back({word});
    }
    for (Line& line : result) {
        std::stable_sort(line.begin(), line.end(), [](const RecognizedWord& a, const RecognizedWord& b) {
            return Geometry::minX(a.rect) < Geometry::minX(b.rect);
        });
    }
    return result;
}

std::vector<QRectF> rects(const QPointF& from, const QPointF& to, const std::vector<RecognizedWord>& words)
{
    const std::vector<Line> ordered = lines(words);
    const std::vector<RecognizedWord> flat = joined(ordered);
    const std::optional<std::size_t> a = nearestWordIndex(from, flat);
    const std::optional<std::size_t> b = nearestWordIndex(to, flat);
    if (!a || !b)
        return {};
    const std::size_t first = std::min(*a, *b);
    const std::size_t last = std::max(*a, *b);

    std::vector<QRectF> result;
    // Counts on across lines in the order of `flat`, so that it matches the indexes found there.
    // With ends 5 and 2, a line holding words 3 to 6 contributes words 3 to 5.
    std::size_t index = 0;
    for (const Line& line : ordered) {
        QRectF selected = Geometry::null();
        for (const RecognizedWord& word : line) {
            if (index >= first && index <= last)
                selected = Geometry::unite(selected, word.rect);
            ++index;
        }
        if (!Geometry::isNull(selected))
            result.push_back(selected);
    }
    return result;
}

std::vector<QRectF> wordRects(const QRectF& area, const std::vector<RecognizedWord>& words)
{
    std::vector<QRectF> result;
    for (const RecognizedWord& word : joined(lines(words))) {
        if (Geometry::intersects(word.rect, area))
            result.push_back(word.rect);
    }
    return result;
}

} // namespace TextSnapping
