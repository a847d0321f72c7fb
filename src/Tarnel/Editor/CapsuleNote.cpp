/*
 * Sizes and paints a one-line note. sizeHint() and paintEvent() each work out the layout from the
 * same paddings and the font's line height, so a change to one has to be matched in the other.
 */
#include "CapsuleNote.h"

#include "Tarnel/Platform/SymbolIcon.h"
#include "Tarnel/Shared/InterfaceStyle.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int horizontalPadding = 10;
constexpr int verticalPadding = 5;
constexpr int symbolSpacing = 4;
constexpr qreal outlineOpacity = 0.1;

} // namespace

CapsuleNote::CapsuleNote(const QString& symbol, const QString& text, QWidget* parent)
    : QWidget(parent), m_icon(SymbolIcon::icon(symbol, InterfaceStyle::primary(palette()))), m_text(text)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFont(InterfaceStyle::font(InterfaceStyle::TextStyle::Caption));
    setAccessibleName(text);
}

QSize CapsuleNote::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int symbolSide = metrics.height();
    // With a line height of 14 and a text 60 wide this gives 20 + 14 + 4 + 60 = 98 by 10 + 14 =
    // 24.
    return {2 * horizontalPadding + symbolSide + symbolSpacing + metrics.horizontalAdvance(m_text),
            2 * verticalPadding + metrics.height()};
}

void CapsuleNote::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a point in on each side, so that a line up to one point wide along this edge is not
    // clipped by the widget.
    const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    InterfaceStyle::paintMaterial(painter, shape, palette(), outlineOpacity);

    const QFontMetrics metrics(font());
    const int symbolSide = metrics.height();
    m_icon.paint(&painter, QRect(horizontalPadding, (height() - symbolSide) / 2, symbolSide, symbolSide));
    painter.setPen(InterfaceStyle::primary(palette()));
    const int textLeft = horizontalPadding + symbolSide + symbolSpacing;
    // The rectangle runs to the widget's right edge; the padding there comes only from the width
    // in sizeHint().
    painter.drawText(QRect(textLeft, 0, width() - textLeft, height()), Qt::AlignLeft | Qt::AlignVCenter,
                     m_text);
}
