/*
 * Paints the colour circle centred in a fixed square frame and uses the same circleRect() to
 * decide which clicks count, so the drawn and the clickable area agree. A new colour set from code
 * repaints the button and emits no signal.
 */
#include "ColorCircleButton.h"

#include "Tarnel/QuickEdit/CircleHitArea.h"
#include "Tarnel/Shared/CanvasFocus.h"

#include <QPainter>

ColorCircleButton::ColorCircleButton(const RGBA& colour, int frameSide, int circleSide, const QPen& rim,
                                     QWidget* parent)
    : QAbstractButton(parent), m_colour(colour), m_frameSide(frameSide), m_circleSide(circleSide), m_rim(rim)
{
    setFixedSize(frameSide, frameSide);
    CanvasFocus::leaveOnClick(*this);
}

void ColorCircleButton::setColour(const RGBA& colour)
{
    if (colour == m_colour)
        return;
    m_colour = colour;
    update();
}

QRectF ColorCircleButton::circleRect() const
{
    return {(width() - m_circleSide) / 2.0, (height() - m_circleSide) / 2.0, double(m_circleSide),
            double(m_circleSide)};
}

bool ColorCircleButton::hitButton(const QPoint& position) const
{
    // QAbstractButton asks this for a press, so one in a corner of the frame does not push the
    // button.
    return isInsideCircle(position, circleRect());
}

void ColorCircleButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(m_rim);
    painter.setBrush(m_colour.toColor());
    // Half the pen's width inwards keeps the rim inside the circle: a 24 point circle with a 1
    // point rim is drawn 23 wide, and its outer edge is again 24.
    const qreal inset = m_rim.widthF() / 2;
    painter.drawEllipse(circleRect().adjusted(inset, inset, -inset, -inset));
}
