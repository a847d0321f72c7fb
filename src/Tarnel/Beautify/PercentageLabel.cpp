/*
 * Paints a percentage whose digits keep their places while the number changes. A new value updates
 * the accessible name and asks for a repaint; an equal one does neither. Painting measures with
 * the widget's own font and works from the right edge, so extra digits extend to the left.
 */
#include "PercentageLabel.h"

#include "Tarnel/Shared/InterfaceStyle.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>

namespace {

// All ten digits are measured because a proportional font may give each its own width.
qreal digitCell(const QFontMetricsF& metrics)
{
    qreal widest = 0;
    for (char16_t digit = u'0'; digit <= u'9'; ++digit)
        widest = std::max(widest, metrics.horizontalAdvance(QChar(digit)));
    return widest;
}

} // namespace

PercentageLabel::PercentageLabel(const QFont& font, int width, QWidget* parent)
    : QWidget(parent), m_width(width)
{
    setFont(font);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PercentageLabel::setValue(int value)
{
    if (value == m_value)
        return;
    m_value = value;
    setAccessibleName(text());
    update();
}

QString PercentageLabel::text() const
{
    return QString::number(m_value) + QLatin1Char('%');
}

QSize PercentageLabel::sizeHint() const
{
    return {m_width, fontMetrics().height()};
}

// From the right edge leftwards: the percent sign, then each digit centred in its cell.
void PercentageLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(InterfaceStyle::secondary(palette()));
    const QFontMetricsF metrics(font());
    const qreal cell = digitCell(metrics);
    const QString number = QString::number(m_value);
    // Centres the line: with height 20, ascent 12 and descent 4 the baseline is 14, and the text
    // runs from 2 to 18.
    const qreal baseline = (height() + metrics.ascent() - metrics.descent()) / 2;
    qreal right = width() - metrics.horizontalAdvance(QLatin1Char('%'));
    painter.drawText(QPointF(right, baseline), QStringLiteral("%"));
    for (qsizetype i = number.size() - 1; i >= 0; --i) {
        right -= cell;
        const qreal glyph = metrics.horizontalAdvance(number[i]);
        // A digit 6 wide in a cell of 8 starts 1 pixel in.
        painter.drawText(QPointF(right + (cell - glyph) / 2, baseline), QString(number[i]));
    }
}
