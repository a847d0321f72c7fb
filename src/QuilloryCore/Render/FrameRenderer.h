#pragma once

// Drawing the window or device around a shot. The geometry of every frame style is in
// FrameRendererLayout.h; here are the drawers and the small routines they share.
//
// Paths are filled and clipped with the non-zero winding rule. Colours are sRGB. The drawers set
// colours, widths, caps and joins in place on the painter (see Drawing.h) and leave those set
// outside a save behind them: the browser's padlock relies on the round caps its arrows set.

#include "QuilloryCore/Render/FrameRendererLayout.h"

#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <QtGlobal>
#include <functional>
#include <vector>

class QPainter;

namespace FrameRenderer {

// Asks the caller to draw the whole shot stretched onto a rectangle of device space, under the clip
// and opacity the drawer has set; the painter's state is left as it was.
using DrawShot = std::function<void(const QRectF& rect)>;

// Draws the chrome of style around a shot of the given size laid out by layout: what lies under the
// shot, the shot itself through drawShot under the screen's clip, then what lies over it (the
// phone's island, the laptop's notch, the window's border). Windows take their unit from shot.
// When the caller knows the shot has no transparent pixel (opaqueShot), what its screen hides
// within the corners is not drawn at all: the stack's cards then cost only the strip above it.
void draw(FrameStyle style, const Layout& layout, const QSizeF& shot, QPainter& painter,
          const DrawShot& drawShot, bool opaqueShot = false);

// rect with all four corners rounded by radius, clamped to 0 … half the shorter side; a radius of
// half the shorter side gives a capsule.
QPainterPath rounded(const QRectF& rect, double radius);

// rect with each corner rounded by its own radius, clamped to half the shorter side. The top is the
// minY edge.
QPainterPath rounded(const QRectF& rect, double topLeft, double topRight, double bottomRight,
                     double bottomLeft);

// Runs body with the painter clipped to path, then restores the painter.
void clipped(QPainter& painter, const QPainterPath& path, const std::function<void()>& body);

// The sRGB colour 0xRRGGBB at the given alpha.
QColor color(quint32 rgb, double alpha = 1);

// Fills rect with a top-to-bottom gradient through colors, evenly spread; nothing without colours.
void fillVertical(QPainter& painter, const QRectF& rect, const std::vector<QColor>& colors);

} // namespace FrameRenderer
