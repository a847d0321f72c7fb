/*
 * Maps pointer heights to sizes and sizes back to knob positions, with valueAt() and knobTop() as
 * the two directions. Presses and drags run through choose(), which moves the knob by setValue()
 * and then reports the choice; a caller's setValue() takes the same path without that report.
 * Painting and knobCentre() both derive the knob from m_value, so there is no second position to
 * keep in step.
 */
#include "BrushSizeSlider.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace {

constexpr double trackWhite = 0.85;
constexpr double trackShadowOpacity = 0.35;
constexpr double trackShadowRadius = 4;
constexpr double knobShadowOpacity = 0.40;
constexpr double knobShadowRadius = 3;
constexpr QPointF knobShadowOffset(0, 1);

} // namespace

double BrushSizeSlider::valueAt(double y, const Metrics& metrics)
{
    // The knob's centre travels from knob / 2 to trackHeight - knob / 2, so the track must be
    // taller than the knob. With the default metrics the travel is 240 - 22 = 218: y = 11 gives t
    // = 0 and size 20, y = 229 gives t = 1 and size 1, and y = 120 gives 10.5, rounded to 11.
    const double t = (y - metrics.knob / 2) / (metrics.trackHeight - metrics.knob);
    const double s = t <= 0 ? 1 : 1 - std::min(1.0, t);
    return std::round(metrics.lowest + (metrics.highest - metrics.lowest) * s);
}

double BrushSizeSlider::knobTop(double value, const Metrics& metrics)
{
    const double clamped = std::clamp(value, metrics.lowest, metrics.highest);
    // The range must not be empty, as its length is the divisor. Size 20 puts the top edge at 0
    // and size 1 at 218; size 11 puts it at about 103.3, so after a press at y = 120 the knob's
    // centre settles at about 114.3, on the step rather than under the pointer.
    const double fraction = (clamped - metrics.lowest) / (metrics.highest - metrics.lowest);
    return (metrics.trackHeight - metrics.knob) * (1 - fraction);
}

BrushSizeSlider::BrushSizeSlider(QWidget* parent) : BrushSizeSlider(Metrics(), parent) {}

BrushSizeSlider::BrushSizeSlider(const Metrics& metrics, QWidget* parent)
    : QWidget(parent), m_metrics(metrics), m_value(metrics.lowest),
      m_trackShadow(QColor::fromRgbF(0, 0, 0, trackShadowOpacity), trackShadowRadius, QPointF()),
      m_knobShadow(QColor::fromRgbF(0, 0, 0, knobShadowOpacity), knobShadowRadius, knobShadowOffset)
{
    setFixedSize(sizeHint());
    setToolTip(QStringLiteral("Size"));
    setAccessibleName(QStringLiteral("Size"));
}

QSize BrushSizeSlider::sizeHint() const
{
    return {controlWidth, m_metrics.trackHeight};
}

void BrushSizeSlider::setValue(double value)
{
    // Stops here when a listener of valueChosen() hands the same size back, so no further signal
    // follows.
    if (value == m_value)
        return;
    // Stored as given, also outside the range; the limits are applied in knobTop(), for the
    // drawing.
    m_value = value;
    update();
    Q_EMIT knobMoved();
}

QPointF BrushSizeSlider::knobCentre() const
{
    return knobRect().center();
}

QRectF BrushSizeSlider::knobRect() const
{
    const double side = m_metrics.knob;
    return {(controlWidth - side) / 2, knobTop(m_value, m_metrics), side, side};
}

QPainterPath BrushSizeSlider::trackShape() const
{
    const double centre = controlWidth / 2.0;
    const double top = m_metrics.topWidth, bottom = m_metrics.bottomWidth, height = m_metrics.trackHeight;
    QPainterPath taper;
    // The straight sides run between the centres of the two round caps, from y = 8 to y = 238 by
    // default, and the caps fill the rest up to 0 and 240.
    taper.moveTo(centre - top / 2, top / 2);
    taper.lineTo(centre + top / 2, top / 2);
    taper.lineTo(centre + bottom / 2, height - bottom / 2);
    taper.lineTo(centre - bottom / 2, height - bottom / 2);
    taper.closeSubpath();
    QPainterPath caps;
    caps.addEllipse(QRectF(centre - top / 2, 0, top, top));
    caps.addEllipse(QRectF(centre - bottom / 2, height - bottom, bottom, bottom));
    // United into one shape, so that the shadow and the fill are each painted once for the whole
    // track.
    QPainterPath shape = taper.united(caps);
    shape.setFillRule(Qt::WindingFill);
    return shape;
}

void BrushSizeSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath track = trackShape();
    m_trackShadow.paint(painter, track);
    painter.fillPath(track, QColor::fromRgbF(trackWhite, trackWhite, trackWhite));

    QPainterPath knob;
    knob.addEllipse(knobRect());
    m_knobShadow.paint(painter, knob);
    painter.fillPath(knob, Qt::white);
}

void BrushSizeSlider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // The drag is announced before the size, so a listener knows of it when knobMoved() and
    // valueChosen() arrive.
    setDragging(true);
    choose(event->position().y());
}

void BrushSizeSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging)
        return QWidget::mouseMoveEvent(event);
    // Qt keeps sending moves to the pressed widget when the pointer leaves it; valueAt() limits
    // such heights to the ends of the range.
    choose(event->position().y());
}

void BrushSizeSlider::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    setDragging(false);
}

void BrushSizeSlider::choose(double y)
{
    const double value = valueAt(y, m_metrics);
    // The knob moves first, so value() and knobCentre() are already new for listeners of
    // valueChosen().
    setValue(value);
    Q_EMIT valueChosen(value);
}

void BrushSizeSlider::setDragging(bool dragging)
{
    if (dragging == m_dragging)
        return;
    m_dragging = dragging;
    Q_EMIT draggingChanged(dragging);
}
