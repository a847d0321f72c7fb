#pragma once

// The stroke in progress of a brush that paints through a mask: the highlighter, whose stroke is
// one shape laid over the shot at a fixed opacity, and the blur brush, which shows a blurred copy
// inside its outline. Filling the whole outline again on every repaint costs more the longer the
// stroke grows; here each new point only adds its own segment to a picture at the device's pixel
// size. With round caps and joins the segments together cover exactly the stroke's outline. The
// picture's memory is kept from stroke to stroke, and only what a stroke covered is cleared for the
// next, since touching a whole screen-sized picture takes several milliseconds.

#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <functional>
#include <vector>

class QPainter;

class LiveStrokeBuffer
{
public:
    // Fills one segment's outline, in view points.
    using Fill = std::function<void(QPainter&, const QPainterPath& outline)>;

    // The picture of the stroke through points at that width (view points): each point not drawn
    // yet adds the outline of its segment from the point before it, the first one a disc. Fewer
    // points than were drawn, or another device size or ratio, start the picture over. A null image
    // when none can be made.
    const QImage& extend(const std::vector<QPointF>& points, double width, QSize deviceSize, double ratio,
                         const Fill& fill);

    // Forgets the stroke; the memory stays for the next one.
    void reset();

    // Whether the held picture has that device size and ratio.
    bool fits(QSize deviceSize, double ratio) const;
    // A transparent picture of that size and ratio, from any thread: the first touch of its fresh
    // memory takes longer than a frame, so a canvas has it made before the first stroke.
    static QImage cleared(QSize deviceSize, double ratio);
    // Holds a picture made by cleared() for the next stroke; nothing while a stroke is drawn.
    void adopt(QImage picture);

    // The area the stroke covers, view points; null before its first point.
    const QRectF& area() const { return m_area; }

private:
    void clear();

    QImage m_image;
    std::size_t m_drawn = 0;
    QRectF m_area;
};
