/*
 * Paints the badge of a card in selection mode, as a filled disc with a check mark or as an open
 * ring. In both cases a translucent black stroke goes down first and the bright shape over it, so
 * that part of the dark stroke is left showing as an edge. The painter is saved and restored
 * around the work, so the caller's pen, brush and hints are unchanged.
 */
#include "SelectionMark.h"

#include "Tarnel/Shared/InterfaceStyle.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr qreal ringWidth = 1.9;
constexpr qreal checkWidth = 2.2;
constexpr qreal ringOpacity = 0.9;
constexpr qreal shadowOpacity = 0.35;
// The shadow's blur radius of 2 as a band that fades out: half its opacity over that width.
constexpr qreal shadowSpread = 2;

QColor black(qreal opacity)
{
    return QColor::fromRgbF(0, 0, 0, float(opacity));
}

QColor white(qreal opacity)
{
    return QColor::fromRgbF(1, 1, 1, float(opacity));
}

} // namespace

namespace SelectionMark {

void paint(QPainter& painter, QPointF topLeft, bool selected, const QPalette& palette)
{
    const QRectF bounds(topLeft, QSizeF(side, side));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    // A pen is centred on its path, so the path is inset by half the ring's width: 0.95 for 1.9,
    // which puts the stroke's outer edge on the bounds.
    const QRectF ring = bounds.adjusted(ringWidth / 2, ringWidth / 2, -ringWidth / 2, -ringWidth / 2);
    if (selected) {
        // The stroke is centred on the disc's edge: the disc is painted over its inner half, and
        // the outer half reaches 1 unit beyond the bounds.
        painter.setPen(QPen(black(shadowOpacity / 2), shadowSpread));
        painter.drawEllipse(bounds);
        painter.setPen(Qt::NoPen);
        painter.setBrush(InterfaceStyle::accent(palette));
        painter.drawEllipse(bounds);
        QPainterPath check;
        check.moveTo(topLeft + QPointF(side * 0.29, side * 0.52));
        check.lineTo(topLeft + QPointF(side * 0.44, side * 0.66));
        check.lineTo(topLeft + QPointF(side * 0.71, side * 0.36));
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Qt::white, checkWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(check);
    } else {
        // 1.9 + 2 * 2 = 5.9 wide, so 2 units of shadow show on each side of the ring, the outer
        // ones beyond the bounds.
        painter.setPen(QPen(black(shadowOpacity / 2), ringWidth + 2 * shadowSpread));
        painter.drawEllipse(ring);
        painter.setPen(QPen(white(ringOpacity), ringWidth));
        painter.drawEllipse(ring);
    }
    painter.restore();
}

} // namespace SelectionMark
