/*
 * Draws a symbol on a circle, with or without a title below it. The optional label width picks the
 * form, and sizeHint and paintEvent both go by it: without one the widget is only as high as the
 * circle, so painting ends before the title. Both also take their font from titleFont, so the
 * space reserved is measured in a font that is really drawn.
 */
#include "RoundButton.h"

#include "Tarnel/Platform/SymbolIcon.h"
#include "Tarnel/Shared/CanvasFocus.h"
#include "Tarnel/Shared/InterfaceStyle.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

constexpr int symbolSide = 16;
constexpr int titleSpacing = 3;
constexpr qreal selectedFill = 0.25;
constexpr qreal plainFill = 0.06;
constexpr qreal focusRingWidth = 2;

} // namespace

RoundButton::RoundButton(const QString& symbol, const QString& title, std::optional<int> labelWidth,
                         QWidget* parent)
    : QAbstractButton(parent), m_symbol(symbol), m_labelWidth(labelWidth)
{
    setText(title);
    setToolTip(title);
    setAccessibleName(title);
    CanvasFocus::leaveOnClick(*this);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Wide enough for the title in the selected weight, which is the wider one, so that selecting a
// button never cuts its title or moves its neighbours. The width is rounded up: a title a fraction
// of a pixel wider than its button is cut.
QSize RoundButton::sizeHint() const
{
    if (!m_labelWidth)
        return {circleSide, circleSide};
    const QFont selected = titleFont(true);
    // With a label width of 60, a title 48.3 wide gives 60 and one 61.2 wide gives 62. The height
    // uses the selected weight as well, so it does not depend on the checked state.
    return {std::max(*m_labelWidth, int(std::ceil(QFontMetricsF(selected).horizontalAdvance(text())))),
            circleSide + titleSpacing + QFontMetrics(selected).height()};
}

QFont RoundButton::titleFont(bool selected)
{
    return InterfaceStyle::font(InterfaceStyle::TextStyle::Caption,
                                selected ? QFont::DemiBold : QFont::Normal);
}

QRectF RoundButton::circleRect() const
{
    // Centred across the width and flush with the top. Dividing by 2.0 keeps the half pixel: at
    // width 61 the circle starts at 13.5.
    return QRectF((width() - circleSide) / 2.0, 0, circleSide, circleSide);
}

void RoundButton::paintEvent(QPaintEvent*)
{
    // False until the button's user makes it checkable, which the constructor does not do.
    const bool selected = isChecked();
    const QPalette& colours = palette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    const QRectF circle = circleRect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(selected ? InterfaceStyle::accent(colours, selectedFill)
                              : InterfaceStyle::primary(colours, plainFill));
    painter.drawEllipse(circle);
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(InterfaceStyle::accent(colours), focusRingWidth));
        // A pen is centred on its path, so moving in by half its width keeps the ring within the
        // circle.
        const qreal inset = focusRingWidth / 2;
        painter.drawEllipse(circle.adjusted(inset, inset, -inset, -inset));
    }

    const QColor symbolColour = selected ? InterfaceStyle::accent(colours) : InterfaceStyle::primary(colours);
    // The icon needs whole pixels, so its origin is rounded. At width 61 the centre is 30.5, and
    // the left edge moves from 22.5 to 23.
    const QPointF symbolOrigin = circle.center() - QPointF(symbolSide, symbolSide) / 2;
    SymbolIcon::icon(m_symbol, symbolColour)
        .paint(&painter, QRect(symbolOrigin.toPoint(), QSize(symbolSide, symbolSide)));

    if (!m_labelWidth)
        return;
    painter.setFont(titleFont(selected));
    painter.setPen(selected ? InterfaceStyle::accent(colours) : InterfaceStyle::secondary(colours));
    const QRect titleRect(0, circleSide + titleSpacing, width(), height() - circleSide - titleSpacing);
    // Shortens the title only where the button has been given less width than its size hint asks
    // for.
    const QString line = painter.fontMetrics().elidedText(text(), Qt::ElideRight, titleRect.width());
    painter.drawText(titleRect, Qt::AlignHCenter | Qt::AlignTop, line);
}
