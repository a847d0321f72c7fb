/*
 * Labels are made in two steps and drawn in a third: make() fits the text and sizes a rectangle at
 * the origin, the caller or hint() moves that rectangle into place, and paint() draws from the
 * stored values.
 */
#include "OverlayCapsule.h"

#include "Tarnel/Shared/SystemFont.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace {

const QColor capsuleFill = QColor::fromRgbF(0, 0, 0, 0.75);
constexpr qreal hintTop = 60;

QString oneLine(QString text)
{
    std::replace_if(
        text.begin(), text.end(),
        [](QChar c) {
            const QChar::Category category = c.category();
            return category == QChar::Other_Control || category == QChar::Separator_Line ||
                   category == QChar::Separator_Paragraph;
        },
        QChar(u' '));
    return text;
}

} // namespace

OverlayCapsule OverlayCapsule::make(const QString& text, const QFont& font, const QPointF& padding, qreal roomWidth)
{
    const QFontMetricsF metrics(font);
    const QString fitted = metrics.elidedText(oneLine(text), Qt::ElideRight, roomWidth - 2 * padding.x());
    // Text 100 wide and 16 high with padding (14, 8) gives a capsule of 128 by 32, whose ends
    // paint() rounds with a radius of 16.
    const QSizeF size(metrics.horizontalAdvance(fitted) + 2 * padding.x(), metrics.height() + 2 * padding.y());
    return OverlayCapsule{QRectF(QPointF(), size), fitted, font, padding};
}

OverlayCapsule OverlayCapsule::hint(const QString& text, qreal viewWidth)
{
    OverlayCapsule hint = make(text, systemFont(13, QFont::Medium), QPointF(14, 8), viewWidth);
    hint.rect.moveTopLeft(QPointF((viewWidth - hint.rect.width()) / 2, hintTop));
    return hint;
}

void OverlayCapsule::paint(QPainter& painter) const
{
    const qreal radius = rect.height() / 2;
    QPainterPath shape;
    shape.addRoundedRect(rect, radius, radius);
    painter.fillPath(shape, capsuleFill);
    painter.setFont(font);
    painter.setPen(Qt::white);
    // drawText() at a point takes the baseline, so the ascent is added below the padded corner.
    painter.drawText(rect.topLeft() + padding + QPointF(0, QFontMetricsF(font).ascent()), text);
}
