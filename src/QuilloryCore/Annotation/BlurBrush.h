#pragma once

// How a blur stroke looks: a Gaussian-blurred copy of the whole screenshot, shown only inside the
// outline of the stroke. The blurred copy comes from a cache keyed by the source image's identity
// (QImage::cacheKey(): copies of one image share it, an equal image loaded separately does not)
// that keeps one copy per picture while the picture is held elsewhere, so that every redraw while a
// stroke is drawn reuses one blur, also with several pictures open. The cache is safe from any
// thread; its lock is held only for the lookup and the store, never while blurring.
//
// Drawing needs no flip: QImage and QPainter are both y-down already.

#include <optional>
#include <vector>

#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

class QPainter;

namespace BlurBrush {

// The filled outline of a stroke of that width through the points, with round caps and joins; a
// disc for one point (or for points that are all the same); empty without points or width. Its
// fill rule is non-zero, so the stroke stays whole where it crosses itself.
QPainterPath strokePath(const QList<QPointF>& points, double width);

// The blur's standard deviation for an image of that size: its longer side / 90, at least 10.
double sigma(QSizeF size);

// The image blurred with the sigma of its pixel size, edge pixels repeated outwards, at the same
// pixel size and device pixel ratio; a null image when it cannot be made (the cache then keeps
// what it had).
QImage blurredCopy(const QImage& image);

// The blurred copy when the cache holds it already; never blurs. For callers that must not wait,
// having had blurredCopy run in the background.
std::optional<QImage> preparedBlurredCopy(const QImage& image);

// Drops every blurred copy the cache keeps.
void releaseCache();

// Draws the blurred copy stretched over `rect`, only inside `stroke` and inside any clip the
// painter already has; the painter's state is left as it came.
void draw(const QImage& blurred, const QRectF& rect, const QPainterPath& stroke, QPainter& painter);

// How many blurs blurredCopy has computed in this process; for tests of the cache.
int computationsForTesting();

} // namespace BlurBrush
