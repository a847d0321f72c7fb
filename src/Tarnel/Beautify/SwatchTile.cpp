#include "SwatchTile.h"

#include "Tarnel/Shared/CanvasFocus.h"

#include "Tarnel/Shared/InterfaceStyle.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr qreal roundRadius = 18;
constexpr qreal squareRadius = 8;
constexpr qreal fillOpacity = 0.06;
constexpr qreal outlineOpacity = 0.15;
constexpr qreal selectedOutline = 2.5;
constexpr qreal focusGap = 2.5;
constexpr qreal focusRingWidth = 1.5;

QPainterPath roundedSquare(const QRectF& rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

} // namespace

SwatchTile::SwatchTile(bool round, const QString& help, Painter content, QWidget* parent)
    : QAbstractButton(parent), m_round(round), m_content(std::move(content))
{
    setToolTip(help);
    setAccessibleName(help);
    setCheckable(true);
    CanvasFocus::leaveOnClick(*this);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SwatchTile::sizeHint() const
{
    return {shapeSide + 2 * padding, shapeSide + 2 * padding};
}

void SwatchTile::paintEvent(QPaintEvent*)
{
    const QPalette& colours = palette();
    const QRectF shapeRect(padding, padding, shapeSide, shapeSide);
    const qreal radius = m_round ? roundRadius : squareRadius;
    const QPainterPath shape = roundedSquare(shapeRect, radius);
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);

    painter.fillPath(shape, InterfaceStyle::primary(colours, fillOpacity));
    painter.save();
    painter.setClipPath(shape);
    m_content(painter, shapeRect);
    painter.restore();

    painter.setBrush(Qt::NoBrush);
    painter.setPen(isChecked() ? QPen(InterfaceStyle::accent(colours), selectedOutline)
                               : QPen(InterfaceStyle::primary(colours, outlineOpacity), 1));
    painter.drawPath(shape);
    if (hasFocus()) {
        painter.setPen(QPen(InterfaceStyle::accent(colours), focusRingWidth));
        const QRectF ring = shapeRect.adjusted(-focusGap, -focusGap, focusGap, focusGap);
        painter.drawPath(roundedSquare(ring, radius + focusGap));
    }
}
