/*
 * Draws a one-pixel line in a widget of odd width: padding 6 gives width 13, with the line at 6.
 */
#include "StripDivider.h"

#include "Tarnel/Shared/InterfaceStyle.h"

#include <QPainter>

StripDivider::StripDivider(int height, int padding, QWidget* parent) : QWidget(parent)
{
    setFixedSize(2 * padding + 1, height);
}

void StripDivider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(QRect(width() / 2, 0, 1, height()), InterfaceStyle::tertiary(palette()));
}
