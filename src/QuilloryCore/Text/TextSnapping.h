#pragma once

// Recognised words in reading order, and the words a drag selects. Lines are formed from the
// words' line boxes: words of one recognised line always stay together, and separate lines whose
// centres lie less than half the smaller line height apart vertically (two columns at one height)
// become one, ordered left to right. Words with a coordinate that is not finite are left out: they
// have no place in any order.

#include "QuilloryCore/Text/RecognizedWord.h"

#include <QPointF>
#include <QRectF>
#include <vector>

namespace TextSnapping {

using Line = std::vector<RecognizedWord>;

// Top to bottom, each line left to right; empty for no words.
std::vector<Line> lines(const std::vector<RecognizedWord>& words);

// The words from the one nearest `from` to the one nearest `to` in reading order (either way
// round), as one rectangle per line that holds any of them: the union of its selected words.
std::vector<QRectF> rects(const QPointF& from, const QPointF& to, const std::vector<RecognizedWord>& words);

// The boxes of the words that overlap `area` (rectangles that only touch do not), in reading order.
std::vector<QRectF> wordRects(const QRectF& area, const std::vector<RecognizedWord>& words);

} // namespace TextSnapping
