/*
 * Draws a symbol button from two flags and decides which clicks count. The setters store a flag
 * and ask for a repaint only when it changes; paintEvent() then chooses the fill and one of two
 * icons coloured at construction. circleRect() serves both the painting and hitButton(), so the
 * filled circle and the clickable one are the same.
 */
#include "MarkupCircleButton.h"

#include "Tarnel/Platform/SymbolIcon.h"
#include "Tarnel/QuickEdit/CircleHitArea.h"
#include "Tarnel/Shared/CanvasFocus.h"
#include "Tarnel/Shared/InterfaceStyle.h"

#include <QPainter>
#include <algorithm>

namespace {

constexpr qreal selectedFill = 0.25;

} // namespace

MarkupCircleButton::MarkupCircleButton(const QString& symbol, const QString& help, QSize frame,
                                       int symbolSide, QWidget* parent)
    : QAbstractButton(parent), m_plainIcon(SymbolIcon::icon(symbol, InterfaceStyle::primary(palette()))),
      m_accentIcon(SymbolIcon::icon(symbol, InterfaceStyle::accent(palette()))), m_frame(frame),
      m_symbolSide(symbolSide)
{
    setToolTip(help);
    setAccessibleName(help);
    setFixedSize(frame);
    CanvasFocus::leaveOnClick(*this);
}

void MarkupCircleButton::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

void MarkupCircleButton::setAccented(bool accented)
{
    if (accented == m_accented)
        return;
    m_accented = accented;
    update();
}

QRectF MarkupCircleButton::circleRect() const
{
    // The largest circle that fits, centred: a frame of 30 by 32 gives a side of 30 at (0, 1). The
    // corners outside it take no clicks.
    const qreal side = std::min(width(), height());
    return {(width() - side) / 2, (height() - side) / 2, side, side};
}

bool MarkupCircleButton::hitButton(const QPoint& position) const
{
    return isInsideCircle(position, circleRect());
}

void MarkupCircleButton::paintEvent(QPaintEvent*)
{
    const QPalette& colours = palette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_selected) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(InterfaceStyle::accent(colours, selectedFill));
        painter.drawEllipse(circleRect());
    }
    const QRect symbol((width() - m_symbolSide) / 2, (height() - m_symbolSide) / 2, m_symbolSide,
                       m_symbolSide);
    // Selected alone is enough for the accent icon; the accented flag matters only while the
    // button is not selected.
    const QIcon& icon = m_selected || m_accented ? m_accentIcon : m_plainIcon;
    icon.paint(&painter, symbol, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
}
