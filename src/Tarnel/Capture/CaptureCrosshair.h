#pragma once

// The pointer of the area selection, which hides the system cursor: a cross and a ring around the
// pointer, stroked black then white so that they show on any screen, and a two-line readout (the
// pointer's coordinates, or the selection's size) just below the right arm. A drawing routine,
// not a widget: the selection view paints it over its frozen screen.
//
// The readout's shadows (a hard copy one point down and right, then a soft halo around text and
// copy) are made on a small image of the readout alone, so nothing of screen size is blurred.

#include <utility>

#include <QPointF>
#include <QRectF>

class QImage;
class QPainter;

class CaptureCrosshair
{
public:
    // The readout's two numbers, first line first.
    using Label = std::pair<int, int>;

    CaptureCrosshair(Label label, qreal arm, qreal ring);

    // Everything painting at `centre` may touch: the square of side 2 × arm + 4 around it and the
    // readout with its shadows, which reaches beyond the square.
    QRectF bounds(const QPointF& centre) const;
    void paint(QPainter& painter, const QPointF& centre) const;

private:
    QRectF readoutRect(const QPointF& centre) const;
    QImage readout(qreal devicePixelRatio) const;

    Label m_label;
    qreal m_arm;
    qreal m_ring;
};
