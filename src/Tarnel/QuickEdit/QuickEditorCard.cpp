/*
 * Paints a rounded sheet over its own shadow and insets its contents to match. The contents start
 * 24 + 12 = 36 pixels from the widget's edge, which is 12 inside the sheet.
 */
#include "QuickEditorCard.h"

#include "Tarnel/Shared/InterfaceStyle.h"

#include <QPainter>

QuickEditorCard::QuickEditorCard(QWidget* parent)
    : QWidget(parent), m_shadow(QColor(0, 0, 0, 77), 20, QPointF(0, 6))
{
    const int inset = shadowMargin + padding;
    setContentsMargins(inset, inset, inset, inset);
}

QRectF QuickEditorCard::sheetRect() const
{
    return QRectF(rect()).adjusted(shadowMargin, shadowMargin, -shadowMargin, -shadowMargin);
}

void QuickEditorCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(sheetRect(), cornerRadius, cornerRadius);
    // The shadow goes first, so that the sheet lies over it.
    m_shadow.paint(painter, shape);
    InterfaceStyle::paintMaterial(painter, shape, palette(), 0.08);
}
