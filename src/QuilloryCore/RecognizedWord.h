#pragma once

// One word found by text recognition: its box and the box of the text line it was read in, both
// in the units and top-left space of the image the caller asked about. Words of one line share one
// lineRect; equality is exact on both boxes.

#include <QRectF>

struct RecognizedWord
{
    QRectF rect;
    QRectF lineRect;

    friend bool operator==(const RecognizedWord& a, const RecognizedWord& b);
};
