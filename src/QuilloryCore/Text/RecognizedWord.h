#pragma once

// One word found by text recognition: its box and the box of the text line it was read in, both
// in the units and top-left space of the image the caller asked about. Words of one line share one
// lineRect; equality is exact on both boxes.

#include <QPointF>
#include <QRectF>
#include <optional>
#include <vector>

struct RecognizedWord
{
    QRectF rect;
    QRectF lineRect;

    friend bool operator==(const RecognizedWord& a, const RecognizedWord& b);
};

// The index of the word whose box lies nearest to `point` (0 inside it), the first of equally near
// words; nothing for no words.
std::optional<std::size_t> nearestWordIndex(const QPointF& point, const std::vector<RecognizedWord>& words);
