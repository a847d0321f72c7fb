/*
 * Builds layers from the two end points of a drag. Snapping to words is tried first where the drag
 * allows it, and a redaction falls back to a plain box. Words not known yet count as no text under
 * the point.
 */
#include "DragSnapping.h"

#include "QuilloryCore/Geometry.h"
#include "QuilloryCore/Text/TextSnapping.h"

#include <algorithm>
#include <cmath>

namespace DragSnapping {

namespace {

constexpr double regionWidth = 24;

} // namespace

bool isOnText(const QPointF& point, const std::optional<std::vector<RecognizedWord>>& words, double tolerance)
{
    if (!words)
        return false;
    return std::any_of(words->begin(), words->end(), [&](const RecognizedWord& word) {
        return Geometry::contains(Geometry::grown(word.lineRect, tolerance), point);
    });
}

std::vector<QRectF> padded(const std::vector<QRectF>& rects, double fraction)
{
    std::vector<QRectF> result;
    result.reserve(rects.size());
    // Growth follows each line's own height: at 0.12, a rectangle 20 high grows by 2.4 on every
    // side.
    for (const QRectF& rect : rects)
        result.push_back(Geometry::grown(rect, Geometry::height(rect) * fraction));
    return result;
}

std::optional<RegionLayer> snappedRegion(RegionEffect effect, const QPointF& from, const QPointF& to,
                                         const std::vector<RecognizedWord>& words)
{
    std::vector<QRectF> rects = padded(TextSnapping::rects(from, to, words));
    if (rects.empty())
        return std::nullopt;
    return RegionLayer(effect, std::move(rects), {}, regionWidth);
}

std::optional<AnyAnnotationLayer> redaction(const QPointF& from, const QPointF& to, bool startedOnText,
                                            const std::optional<std::vector<RecognizedWord>>& words)
{
    // A drag that started on text but covers no words yields no region and goes on to the box
    // below.
    if (words && startedOnText) {
        if (std::optional<RegionLayer> region = snappedRegion(RegionEffect::Redact, from, to, *words))
            return AnyAnnotationLayer(std::move(*region));
    }
    // The drag may run in any direction: from (30, 10) to (10, 40) gives a box at (10, 10), 20
    // wide and 30 high.
    const QRectF box(std::min(from.x(), to.x()), std::min(from.y(), to.y()), std::abs(to.x() - from.x()),
                     std::abs(to.y() - from.y()));
    // Written as a negation so that a NaN size is rejected too.
    if (!(box.width() > 0 && box.height() > 0))
        return std::nullopt;
    return AnyAnnotationLayer(RedactLayer(box, 0));
}

} // namespace DragSnapping
