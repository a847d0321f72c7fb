/*
 * Works out the box for one pointer position. dragged() wraps the pointer and the scale in a Drag
 * and visits the variant with it, so overload resolution picks the arithmetic for the kind of
 * drag. Nothing is kept between calls: each overload starts from the box stored at the press.
 */
#include "TextDrag.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace TextDrags {

namespace {

struct Drag
{
    QPointF point;
    double scale;

    TextLayer operator()(const Move& move) const
    {
        TextLayer text = move.original;
        // Adding the pointer's travel, not taking its position, keeps the grabbed spot under the
        // pointer.
        text.position = move.original.position + (point - move.start);
        return text;
    }

    TextLayer operator()(const Handle& handle) const
    {
        const QPointF v = point - handle.original.position;
        TextLayer text = handle.original;
        text.rotation = std::atan2(v.y(), v.x()) + (handle.side < 0 ? std::numbers::pi : 0);
        // With font size 20 and a start distance of 50, a pointer 100 away gives 40; one 10 away
        // would give 4 and is held at 6.
        text.fontSize =
            std::max(std::hypot(v.x(), v.y()) * handle.original.fontSize / handle.startDistance, minFontSize);
        return text;
    }

    RedactLayer operator()(const MoveRedact& move) const
    {
        RedactLayer box = move.original;
        box.rect.translate(point - move.start);
        return box;
    }

    RedactLayer operator()(const ResizeRedact& resize) const
    {
        // The minimum is in view points: at scale 2 it becomes 12 image pixels.
        return resize.original.resized(resize.corner, point, minRedactSide * scale);
    }

    RedactLayer operator()(const RotateRedact& rotate) const
    {
        const QPointF centre = rotate.original.center();
        RedactLayer box = rotate.original;
        // Straight above the centre atan2 gives -pi/2, so the added quarter turn makes that
        // rotation 0.
        box.rotation = std::atan2(point.y() - centre.y(), point.x() - centre.x()) + std::numbers::pi / 2;
        return box;
    }
};

} // namespace

std::variant<TextLayer, RedactLayer> dragged(const TextDrag& drag, QPointF point, double scale)
{
    return std::visit(
        [&](const auto& kind) -> std::variant<TextLayer, RedactLayer> {
            return Drag{point, scale}(kind);
        },
        drag);
}

} // namespace TextDrags
