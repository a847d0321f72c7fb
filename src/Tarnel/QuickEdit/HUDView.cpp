/*
 * Measures and paints an icon with one line of text beside it. The constructor sets the font
 * before it resizes to sizeHint(), because the hint measures the text in that font. capsuleRect()
 * is the base for both the painting and outline(), so the shape given out follows the one drawn.
 */
#include "HUDView.h"

#include "Tarnel/Platform/SymbolIcon.h"
#include "Tarnel/Shared/InterfaceStyle.h"
#include "Tarnel/Shared/SystemFont.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace {

constexpr int margin = 10;
constexpr int horizontalPadding = 18;
constexpr int verticalPadding = 11;
constexpr int iconSide = 16;
constexpr int iconSpacing = 6;
constexpr qreal strokeOpacity = 0.08;

} // namespace

HUDView::HUDView(const QString& text, const QString& symbol, QWidget* parent)
    : QWidget(parent), m_text(text), m_icon(SymbolIcon::icon(symbol))
{
    setFont(systemFont(14, QFont::DemiBold));
    setAttribute(Qt::WA_TranslucentBackground);
    resize(sizeHint());
}

QSize HUDView::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int contentWidth = iconSide + iconSpacing + metrics.horizontalAdvance(m_text);
    const int contentHeight = std::max(iconSide, metrics.height());
    // Adds back the insets that paintEvent() takes off: text 100 pixels wide gives 2 * (10 + 18) +
    // 16 + 6 + 100 = 178.
    return {2 * (margin + horizontalPadding) + contentWidth, 2 * (margin + verticalPadding) + contentHeight};
}

QRect HUDView::capsuleRect() const
{
    return rect().adjusted(margin, margin, -margin, -margin);
}

QPainterPath HUDView::outline() const
{
    const QRectF capsule(capsuleRect());
    QPainterPath shape;
    shape.addRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    return shape;
}

void HUDView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF capsule = QRectF(capsuleRect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    InterfaceStyle::paintMaterial(painter, shape, palette(), strokeOpacity);

    const QRect content =
        capsuleRect().adjusted(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding);
    // QRect::center() rounds down on an even height, hence the + 1: with content rows 21 to 40 the
    // centre is 30 and the icon takes rows 23 to 38, two rows clear above and below.
    const QRect iconRect(content.left(), content.center().y() - iconSide / 2 + 1, iconSide, iconSide);
    m_icon.paint(&painter, iconRect);
    painter.setPen(InterfaceStyle::primary(palette()));
    painter.drawText(content.adjusted(iconSide + iconSpacing, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                     m_text);
}
