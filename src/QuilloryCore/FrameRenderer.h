#pragma once

// Drawing the window or device around a shot. The geometry of every frame style is in
// FrameRendererLayout.h; here are the small routines every frame drawer shares.
//
// Paths are filled and clipped with the non-zero winding rule. Colours are sRGB.

#include "FrameRendererLayout.h"

#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <QtGlobal>
#include <functional>
#include <vector>

class QPainter;

namespace FrameRenderer {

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
