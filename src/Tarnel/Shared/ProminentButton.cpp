/*
 * Draws a push button without the platform style's bezel: the constructor sets the semibold font,
 * sizeHint measures the title in it, and paintEvent picks the fill from the button's state at each
 * repaint. In a layout the fixed size policy holds the button to that hint.
 */
#include "ProminentButton.h"

#include "Tarnel/Shared/InterfaceStyle.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// Around the title: the label's own 10 points and the bezel's 8 beyond them.
constexpr int horizontalPadding = 18;
constexpr int verticalPadding = 7;
constexpr qreal cornerRadius = 7;
constexpr qreal disabledOpacity = 0.4;
// Percentages for QColor: 120 divides the colour's HSV value by 1.2, 108 multiplies it by 1.08.
constexpr int pressedDarkening = 120;
constexpr int hoverLightening = 108;
constexpr qreal focusRingWidth = 2;
constexpr qreal focusRingOpacity = 0.7;

} // namespace

ProminentButton::ProminentButton(const QString& text, QWidget* parent) : QPushButton(text, parent)
{
    QFont semibold = font();
    semibold.setWeight(QFont::DemiBold);
    setFont(semibold);
    setDefault(true);
    // Makes Qt repaint when the pointer enters or leaves, which the hover fill needs.
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ProminentButton::sizeHint() const
{
    // Measured with the flag the drawing uses, so a mnemonic's "&" adds no width; a title of 60 by
    // 16 gives 96 by 30.
    const QSize title = fontMetrics().size(Qt::TextShowMnemonic, text());
    return {title.width() + 2 * horizontalPadding, title.height() + 2 * verticalPadding};
}

void ProminentButton::paintEvent(QPaintEvent*)
{
    const QPalette& colours = palette();
    QColor fill = InterfaceStyle::accent(colours);
    if (!isEnabled())
        fill.setAlphaF(disabledOpacity);
    else if (isDown())
        fill = fill.darker(pressedDarkening);
    else if (underMouse())
        fill = fill.lighter(hoverLightening);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.fillPath(shape, fill);
    if (hasFocus()) {
        QColor ring = InterfaceStyle::onAccent(colours);
        ring.setAlphaF(focusRingOpacity);
        // An inset of 3 puts the 2-wide stroke 2 to 4 pixels inside the edge; radius 7 - 3 = 4
        // keeps its corners concentric with the button's.
        const qreal inset = focusRingWidth * 1.5;
        painter.setPen(QPen(ring, focusRingWidth));
        painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), cornerRadius - inset,
                                cornerRadius - inset);
    }
    painter.setPen(InterfaceStyle::onAccent(colours));
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextShowMnemonic, text());
}
