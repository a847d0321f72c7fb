#pragma once

// The arithmetic of the crop sheet's rectangle: fitting a ratio, dragging a corner, an edge or the
// inside, finding the handle under the pointer and nudging by keyboard. The box is normalised to
// the image as shown (after its quarter turns): (0, 0, 1, 1) is the whole image, y grows
// downwards. Every function is pure and reads its rectangles through Geometry.h's standardising
// accessors.
//
// Two ratios meet here. A pixel ratio is width over height in image pixels, as the user sees it;
// a normalised ratio is the box's normalised width over its normalised height. They differ by
// pixelAspect, the shown image's pixel width over its pixel height.

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <array>
#include <optional>

namespace CropBox {

// What a drag grabs; Move is the inside of the box.
enum class Handle
{
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight,
    Top,
    Bottom,
    Left,
    Right,
    Move,
};

// One keyboard adjustment of the box.
enum class Nudge
{
    Left,
    Right,
    Up,
    Down,
    Grow,
    Shrink,
};

inline constexpr std::array allNudges{Nudge::Left, Nudge::Right, Nudge::Up,
                                      Nudge::Down, Nudge::Grow,  Nudge::Shrink};

// The whole image, (0, 0, 1, 1).
QRectF full();

double normalizedRatio(double pixelRatio, double pixelAspect);

// The largest rectangle of the pixel ratio centred in `container`.
QRectF fit(double pixelRatio, double pixelAspect, const QRectF& container = full());

// The box after a drag by `delta` (normalised) from `box`, the box as it was when the drag began.
// Move slides the box and stops at the unit square. The other handles move their edges, clamped
// to the unit square and then to `minSize`; with a locked pixel ratio the box keeps that ratio
// around the corner or edge opposite the handle, and may end below `minSize` when the image leaves
// no room.
QRectF dragged(const QRectF& box, Handle handle, const QSizeF& delta, std::optional<double> pixelRatio,
               double pixelAspect, const QSizeF& minSize);

// The handle under `point`: corners first, then side edges, then top and bottom, then the inside.
// Both reaches are capped at a third of the box's shorter side, so a small box stays movable.
std::optional<Handle> handle(const QPointF& point, const QRectF& box, double cornerReach, double edgeReach);

// Left, Right, Up and Down slide the box by one step; Grow and Shrink move every side out or in by
// half a step, as far as the unit square, the ratio and the minimum size allow, keeping the
// centre where the unit square lets them.
QRectF nudged(const QRectF& box, Nudge nudge, double step, std::optional<double> pixelRatio,
              double pixelAspect, const QSizeF& minSize);

} // namespace CropBox
