/*
 * Paints a palette row by hand and reports the size that this painting needs. The constructor
 * fixes the symbol, text and font; after that only the selection, the focus and the palette change
 * what is drawn. sizeHint() and paintEvent() share the same constants and must be changed
 * together, or the name no longer fits its row.
 */
#include "ToolRowButton.h"

#include "Tarnel/Editor/AnnotationToolDisplay.h"
#include "Tarnel/Platform/SymbolIcon.h"
#include "Tarnel/Shared/CanvasFocus.h"
#include "Tarnel/Shared/InterfaceStyle.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace {

constexpr int symbolSide = 16;
constexpr int horizontalPadding = 8;
constexpr int verticalPadding = 6;
constexpr int spacing = 8;
constexpr qreal cornerRadius = 6;
constexpr qreal selectedFill = 0.15;
constexpr qreal focusRingWidth = 2;

} // namespace

ToolRowButton::ToolRowButton(AnnotationTool tool, QWidget* parent)
    : QAbstractButton(parent), m_tool(tool),
      m_icon(SymbolIcon::icon(AnnotationToolDisplay::icon(tool), InterfaceStyle::primary(palette())))
{
    setText(AnnotationToolDisplay::label(tool));
    setAccessibleName(text());
    setFont(InterfaceStyle::font(InterfaceStyle::TextStyle::Body));
    CanvasFocus::leaveOnClick(*this);
    // The row takes the width it is offered, while its height stays at the size hint's.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ToolRowButton::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

QSize ToolRowButton::sizeHint() const
{
    // The fixed parts come to 40 across, plus the name. The height is 28 until the font is taller
    // than the symbol's 16.
    const QFontMetrics metrics(font());
    return {2 * horizontalPadding + symbolSide + spacing + metrics.horizontalAdvance(text()),
            2 * verticalPadding + std::max(symbolSide, metrics.height())};
}

void ToolRowButton::paintEvent(QPaintEvent*)
{
    const QPalette& colours = palette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    // Keeps antialiased edges within the widget, half a pixel in from its border.
    const QRectF row = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (m_selected) {
        QPainterPath shape;
        shape.addRoundedRect(row, cornerRadius, cornerRadius);
        painter.fillPath(shape, InterfaceStyle::accent(colours, selectedFill));
    }
    if (hasFocus()) {
        painter.setPen(QPen(InterfaceStyle::accent(colours), focusRingWidth));
        // A pen 2 wide reaches 1 to either side of its path, so moving the path in by 1 puts the
        // ring's outer edge on the row's edge. It is drawn after the fill and shows on a selected
        // row too.
        painter.drawRoundedRect(row.adjusted(1, 1, -1, -1), cornerRadius, cornerRadius);
    }

    const QRect symbol(horizontalPadding, (height() - symbolSide) / 2, symbolSide, symbolSide);
    m_icon.paint(&painter, symbol);
    // QRect::right() is the last column inside, hence the 1: the symbol covers 8 to 23 and the
    // text starts at 32. What remains after the right padding is exactly the name's width at the
    // hinted size.
    const int textLeft = symbol.right() + 1 + spacing;
    painter.setPen(InterfaceStyle::primary(colours));
    painter.drawText(QRect(textLeft, 0, width() - textLeft - horizontalPadding, height()),
                     Qt::AlignLeft | Qt::AlignVCenter, text());
}
