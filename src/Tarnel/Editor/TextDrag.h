#pragma once

// The box drags of the annotation canvas: moving a text or turning and sizing it by one of its end
// handles, and moving, resizing or rotating a redaction box. Each case keeps the box as it was at the
// press, so that every pointer position is applied to that original, never to the last live value.

#include "QuilloryCore/Annotation/RedactLayer.h"
#include "QuilloryCore/Annotation/TextLayer.h"

#include <QPointF>
#include <variant>

namespace TextDrags {

struct Move
{
    TextLayer original;
    // Where the press was, in image space.
    QPointF start;
};

struct Handle
{
    TextLayer original;
    // From the press to the text's position, image units, at least 1.
    double startDistance;
    // -1 for the left handle, +1 for the right one.
    double side;
};

struct MoveRedact
{
    RedactLayer original;
    QPointF start;
};

struct ResizeRedact
{
    RedactLayer original;
    // 0 to 3, clockwise from the top left.
    int corner;
};

struct RotateRedact
{
    RedactLayer original;
};

} // namespace TextDrags

using TextDrag = std::variant<TextDrags::Move, TextDrags::Handle, TextDrags::MoveRedact,
                              TextDrags::ResizeRedact, TextDrags::RotateRedact>;

namespace TextDrags {

// The smallest font size a handle drag leaves, image units.
inline constexpr double minFontSize = 6;
// The smallest side a resized redaction box keeps, view points.
inline constexpr double minRedactSide = 6;

// The dragged box as it would be committed with the pointer at `point` (image space), worked out
// from the drag's original each time; `scale` is image pixels per view point. A handle turns the
// text to face the pointer (y grows downwards, so straight above is -pi/2; the left handle adds pi)
// and sizes it by the pointer's distance over the start distance. A rotated box's top faces the
// pointer.
std::variant<TextLayer, RedactLayer> dragged(const TextDrag& drag, QPointF point, double scale);

} // namespace TextDrags
