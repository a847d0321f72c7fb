/*
 * Does the geometry and painting of a redaction box. The layer keeps an upright rectangle and an
 * angle; box() joins them into a TurnedBox, and the corners, hit tests, rotation handle and draw()
 * go through it, so they agree on where the turned box lies.
 */
#include "RedactLayer.h"

#include <cmath>

#include <QPainter>
#include <QtMath>

#include "QuilloryCore/Geometry.h"

RedactLayer::RedactLayer(QRectF rect, double rotation) : rect(rect), rotation(rotation) {}

TurnedBox RedactLayer::box() const
{
    return {center(), QSizeF(Geometry::width(rect), Geometry::height(rect)), rotation};
}

QPointF RedactLayer::center() const
{
    return Geometry::center(rect);
}

QPointF RedactLayer::corner(int index) const
{
    return box().corner(index);
}

QPointF RedactLayer::localPoint(QPointF point) const
{
    return box().localPoint(point);
}

bool RedactLayer::contains(QPointF point, double padding) const
{
    return box().contains(point, padding);
}

QPointF RedactLayer::rotationHandle(double offset) const
{
    const TurnedBox turned = box();
    // y grows downwards, so the minus sign puts the handle above the top edge: height 20 and
    // offset 8 give (0, -18) before turning.
    return turned.imagePoint(QPointF(0, -(turned.size.height() / 2 + offset)));
}

RedactLayer RedactLayer::resized(int index, QPointF point, double minSide) const
{
    // Without rotation, dragging corner 2 of a 10 by 10 box at the origin to (30, 20) keeps corner
    // 0, giving sides 30 and 20 about (15, 10).
    const QPointF opposite = corner((index & 3) + 2);
    const QPointF local = TurnedBox{opposite, QSizeF(), rotation}.localPoint(point);
    const auto side = [minSide](double length) {
        // The absolute value lets a drag past the opposite corner flip the box instead of giving a
        // negative side.
        const double magnitude = std::abs(length);
        return magnitude <= minSide ? minSide : magnitude;
    };
    const double width = side(local.x()), height = side(local.y());
    const QPointF centre = (opposite + point) / 2;
    RedactLayer result = *this;
    result.rect = QRectF(centre.x() - width / 2, centre.y() - height / 2, width, height);
    return result;
}

void RedactLayer::draw(const RedactLayer& layer, QPainter& painter)
{
    if (Geometry::isEmpty(layer.rect))
        return;
    const TurnedBox turned = layer.box();
    const QSizeF size = turned.size;
    painter.save();
    painter.translate(turned.centre);
    painter.rotate(qRadiansToDegrees(turned.rotation));
    painter.fillRect(QRectF(-size.width() / 2, -size.height() / 2, size.width(), size.height()), Qt::black);
    painter.restore();
}

bool operator==(const RedactLayer& a, const RedactLayer& b)
{
    return a.id() == b.id() && Geometry::equal(a.rect, b.rect) && a.rotation == b.rotation;
}
