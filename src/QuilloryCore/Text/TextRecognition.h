#pragma once

// The words of an image, found by Tesseract, and the word under a point.
//
// Recognition is slow (seconds for a large screenshot full of small text) and runs on the caller's
// thread, which should not be the GUI thread; it fans the image out over a process-wide pool of
// engines, one per core, whose threads keep their engines warm for a few minutes after the last
// use. It keeps no results between calls.
//
// Boxes come back in the caller's units (`size`, normally the image's own size) with the origin at
// the top left, the space of the annotation layers. Tesseract reports top-left pixel boxes already,
// so nothing is flipped on the way.

#include "QuilloryCore/Text/RecognizedWord.h"

#include <QImage>
#include <QPointF>
#include <QSizeF>
#include <QThread>
#include <optional>
#include <vector>

namespace TextRecognition {

// The words of `image` with their line boxes, scaled from the image's pixels to `size`: text lines
// in reading order, words left to right within each. Words that come out one unit wide or high
// or less are left out. The image is read on opaque white, so a transparent background counts as
// paper rather than ink. Empty when nothing is found or recognition cannot run (no English data, an
// empty image, one larger than the renderer's bitmap limit); never throws. At most `maxThreads`
// engines read the image at once.
std::vector<RecognizedWord> recognize(const QImage& image, const QSizeF& size,
                                      int maxThreads = QThread::idealThreadCount());

// The word under `point`: first the first word whose box grown by 2 contains it; otherwise, among
// the words whose line box grown by 4 sideways and 2 up and down contains it, the nearest (the earlier of
// equally near words); otherwise nothing.
std::optional<RecognizedWord> word(const QPointF& point, const std::vector<RecognizedWord>& words);

// A box normalised to 0…1 with the origin at the bottom left, as recognisers that work y-up report
// them, in units of `size` with the origin at the top left.
QRectF imageRect(const QRectF& normalizedBox, const QSizeF& size);

} // namespace TextRecognition
