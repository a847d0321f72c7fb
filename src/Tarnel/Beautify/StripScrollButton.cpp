/*
 * Paints a round button with a chevron to one side. The direction, set at construction, decides
 * both the accessible name and the way the chevron points; the scrolling is left to whoever
 * handles the click. The disc comes first, then the tint while pressed and the focus ring, and the
 * chevron last so that nothing covers it.
 */
#include "StripScrollButton.h"

#include "Tarnel/Shared/CanvasFocus.h"
#include "Tarnel/Shared/InterfaceStyle.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr qreal rimOpacity = 0.15;
constexpr qreal pressedOpacity = 0.12;
constexpr qreal chevronHalfHeight = 4;
constexpr qreal chevronDepth = 2.5;
constexpr qreal chevronWidth = 1.6;
constexpr qreal focusRingWidth = 2;

} // namespace

StripScrollButton::StripScrollButton(Direction direction, QWidget* parent)
    : QAbstractButton(parent), m_direction(direction)
{
    CanvasFocus::leaveOnClick(*this);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(direction == Direction::Back ? QStringLiteral("Scroll left")
                                                   : QStringLiteral("Scroll right"));
    setFixedSize(side, side);
}

void StripScrollButton::paintEvent(QPaintEvent*)
{
    const QPalette& colours = palette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath disc;
    // The half-pixel inset keeps a one-pixel line along this path inside the widget.
    disc.addEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    InterfaceStyle::paintMaterial(painter, disc, colours, rimOpacity);
    if (isDown())
        painter.fillPath(disc, InterfaceStyle::primary(colours, pressedOpacity));
    if (hasFocus())
        painter.strokePath(disc, QPen(InterfaceStyle::accent(colours), focusRingWidth));

    // The chevron points the way the row scrolls.
    const QPointF centre = QRectF(rect()).center();
    // Mirrors the horizontal offsets. Forward puts the ends 1.25 left of the centre and the tip
    // 2.5 right of it; the three points average to the centre, so the chevron looks balanced in
    // the disc.
    const qreal sign = m_direction == Direction::Back ? -1 : 1;
    QPainterPath chevron(centre + QPointF(-sign * chevronDepth / 2, -chevronHalfHeight));
    chevron.lineTo(centre + QPointF(sign * chevronDepth, 0));
    chevron.lineTo(centre + QPointF(-sign * chevronDepth / 2, chevronHalfHeight));
    painter.setPen(
        QPen(InterfaceStyle::primary(colours), chevronWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(chevron);
}
