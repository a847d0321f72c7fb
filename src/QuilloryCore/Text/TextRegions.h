#pragma once

// Splits a screenshot into the regions that text recognition reads one at a time, so that several
// engines can share one image. Cuts run only along blank gaps (rows or columns without text) and
// never through a line of text: cutting a screenshot into plain strips loses the words that the
// cuts run through. Panels, columns, table cells and lines come apart recursively (an X-Y cut);
// consecutive lines of one column are put back together up to a moderate height, so that small
// regions do not each pay the recogniser's fixed cost. Each region keeps a few pixels of its blank
// surroundings, which Tesseract needs to read text at its edge.
//
// "Blank" tolerates plain areas of different tints and the border between two panels: a row or
// column is blank when it crosses at most one sharp step of grey.

#include <QImage>
#include <QRect>
#include <vector>

namespace TextRegions {

// Regions of an 8-bit greyscale image that hold anything but a blank background, left to right
// and top to bottom as they are cut; disjoint and inside the image.
std::vector<QRect> find(const QImage& gray);

} // namespace TextRegions
