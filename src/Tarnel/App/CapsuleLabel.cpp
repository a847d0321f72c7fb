/*
 * Measures and paints a symbol and a text on a capsule. `sizeHint` and `paint` each work out the
 * content width from the same font, so a change to the layout has to be made in both.
 */
#include "CapsuleLabel.h"

#include "Tarnel/Shared/InterfaceStyle.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int symbolSpacing = 6;

} // namespace

QSize CapsuleLabel::sizeHint() const
{
    const QFontMetrics metrics(font);
    const int symbolSide = metrics.height();
    const QSize content(symbolSide + symbolSpacing + metrics.horizontalAdvance(text), metrics.height());
    return content.grownBy(padding);
}

void CapsuleLabel::paint(QPainter& painter, const QRect& bounds, const QPalette& palette) const
{
    QPainterPath capsule;
    // Half the height as radius makes each end a semicircle.
    const qreal radius = bounds.height() / 2.0;
    capsule.addRoundedRect(QRectF(bounds), radius, radius);
    InterfaceStyle::paintMaterial(painter, capsule, palette, 0.1);

    const QFontMetrics metrics(font);
    const int symbolSide = metrics.height();
    const int contentWidth = symbolSide + symbolSpacing + metrics.horizontalAdvance(text);
    // Padding counts only in `sizeHint`: here the content is centred in whatever bounds are given.
    const QPoint origin(bounds.center().x() - contentWidth / 2, bounds.center().y() - metrics.height() / 2);
    symbol.paint(&painter, QRect(origin, QSize(symbolSide, symbolSide)));
    // Not restored afterwards: the caller's painter keeps this font and the pen below.
    painter.setFont(font);
    painter.setPen(InterfaceStyle::primary(palette));
    painter.drawText(QRect(origin + QPoint(symbolSide + symbolSpacing, 0),
                           QSize(contentWidth - symbolSide - symbolSpacing, metrics.height())),
                     Qt::AlignLeft | Qt::AlignVCenter, text);
}
