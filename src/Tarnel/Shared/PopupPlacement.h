#pragma once

// Where a popup that we place ourselves opens (a colour popover, a menu under a toolbar button):
// under its button when it fits there, above it when only that fits, and otherwise on the side with
// more room; always moved sideways and, if it must, up or down, so that it lies inside the screen's
// available area. A popup larger than that area keeps its top-left corner inside it. GUI thread only.

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace PopupPlacement {

// The top-left corner, in global coordinates, of a popup of `size` opened from `anchor` (the
// button's rectangle, global) inside `available`; its left edge lines up with the anchor's.
QPoint topLeft(const QRect& anchor, const QSize& size, const QRect& available);

// The same for a popup opened from `anchor`, inside the available area of the screen under it.
QPoint topLeft(const QWidget& anchor, const QSize& size);

// The same for a popup opened from `anchor` (global), inside the available area of the screen under
// it, or of the primary screen where none is.
QPoint topLeft(const QRect& anchor, const QSize& size);

// The available area of the screen under `anchor` (without panels and docks); null without screens.
QRect availableGeometry(const QWidget& anchor);

// The widget's rectangle in global coordinates.
QRect globalRect(const QWidget& widget);

} // namespace PopupPlacement
