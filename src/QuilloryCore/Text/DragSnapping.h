#pragma once

// Turns a drag of a text-aware tool into a ready-made layer. A drag over recognised text covers
// whole words, one padded rectangle per line; a redaction that did not start on text is a plain
// box between the drag's two points. `words` is nothing while the image's words are not known yet.

#include "QuilloryCore/Annotation/AnyAnnotationLayer.h"
#include "QuilloryCore/Annotation/RegionEffect.h"
#include "QuilloryCore/Annotation/RegionLayer.h"
#include "QuilloryCore/Text/RecognizedWord.h"

#include <QPointF>
#include <QRectF>
#include <optional>
#include <vector>

namespace DragSnapping {

// Whether `point` lies in a line box grown by `tolerance` on every side, so the space between two
// words of a line counts as text.
bool isOnText(const QPointF& point, const std::optional<std::vector<RecognizedWord>>& words,
              double tolerance);

// Each rectangle grown on every side by its height times `fraction`.
std::vector<QRectF> padded(const std::vector<QRectF>& rects, double fraction = 0.12);

// A region of `effect` over the padded rectangles of the words from `from` to `to`; nothing when
// there are no words.
std::optional<RegionLayer> snappedRegion(RegionEffect effect, const QPointF& from, const QPointF& to,
                                         const std::vector<RecognizedWord>& words);

// A redacting region over the words when the drag started on text, else the box spanned by the two
// points; nothing when that box has no area.
std::optional<AnyAnnotationLayer> redaction(const QPointF& from, const QPointF& to, bool startedOnText,
                                            const std::optional<std::vector<RecognizedWord>>& words);

} // namespace DragSnapping
