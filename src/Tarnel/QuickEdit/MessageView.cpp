/*
 * Lays out and paints a symbol with wrapped text beside it. textWidth() chooses the width,
 * textRect() wraps the text to it and finds the height, and both sizeHint() and paintEvent() start
 * from that rectangle, so the text is drawn where it was measured. The font has to be set before
 * the constructor's resize, as every measure depends on it.
 */
#include "MessageView.h"

#include "Tarnel/Platform/SymbolIcon.h"
#include "Tarnel/Shared/InterfaceStyle.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace {

constexpr int widestMessage = 360;
constexpr int horizontalPadding = 16;
constexpr int verticalPadding = 12;
constexpr int iconSide = 14;
constexpr int iconSpacing = 6;
constexpr qreal cornerRadius = 14;

// Shared by measuring and drawing: with different flags the lines could break elsewhere than the
// height allows for.
int textFlags()
{
    return Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
}

} // namespace

MessageView::MessageView(const QString& text, QWidget* parent)
    : QWidget(parent), m_text(text), m_icon(SymbolIcon::icon(QStringLiteral("exclamationmark.triangle.fill")))
{
    setFont(InterfaceStyle::font(InterfaceStyle::TextStyle::Callout, QFont::Medium));
    setAttribute(Qt::WA_TranslucentBackground);
    resize(sizeHint());
}

// The text's own width on one line, or what is left of the 360 pixels beside the symbol.
int MessageView::textWidth() const
{
    // 360 - 2 * 16 - 14 - 6 leaves 308 pixels for the text.
    const int available = widestMessage - 2 * horizontalPadding - iconSide - iconSpacing;
    return std::min(available, QFontMetrics(font()).horizontalAdvance(m_text));
}

QRect MessageView::textRect(int width) const
{
    // The height of 1 << 20 is just ample room, so that only the width limits the wrapping.
    const QRect wrapped = QFontMetrics(font()).boundingRect(QRect(0, 0, width, 1 << 20), textFlags(), m_text);
    return {horizontalPadding + iconSide + iconSpacing, verticalPadding, width, wrapped.height()};
}

QSize MessageView::sizeHint() const
{
    const QRect text = textRect(textWidth());
    // QRect::right() is the last column inside, hence the + 1: text 308 wide starts at 36, and 343
    // + 1 + 16 gives 360.
    return {text.right() + 1 + horizontalPadding, std::max(text.height(), iconSide) + 2 * verticalPadding};
}

QPainterPath MessageView::outline() const
{
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    return shape;
}

void MessageView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    InterfaceStyle::paintMaterial(painter, outline(), palette(), 0);

    const QRect text = textRect(textWidth());
    // The symbol is centred on the first line, not on the whole text, so it stays at the top of a
    // wrapped message.
    const int firstLineCentre = text.top() + QFontMetrics(font()).height() / 2;
    m_icon.paint(&painter, QRect(horizontalPadding, firstLineCentre - iconSide / 2, iconSide, iconSide));
    painter.setPen(InterfaceStyle::primary(palette()));
    painter.drawText(text, textFlags(), m_text);
}

void MessageView::enterEvent(QEnterEvent*)
{
    if (onHover)
        onHover(true);
}

void MessageView::leaveEvent(QEvent*)
{
    if (onHover)
        onHover(false);
}
