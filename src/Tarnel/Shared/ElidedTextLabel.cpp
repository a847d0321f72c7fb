/*
 * Wraps and elides a text in lines(), which both heightForWidth() and paintEvent() use, so the
 * height asked for a width fits the lines painted at it. setText() makes the layout ask for the
 * sizes again and schedules a repaint. Measuring and painting both read the widget's own font, set
 * in the constructor.
 */
#include "ElidedTextLabel.h"

#include <QPainter>
#include <QTextLayout>
#include <QtMath>
#include <algorithm>

ElidedTextLabel::ElidedTextLabel(const QFont& font, const QColor& colour, int maximumLines, QWidget* parent)
    : QWidget(parent), m_colour(colour), m_maximumLines(maximumLines)
{
    setFont(font);
}

void ElidedTextLabel::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    updateGeometry();
    update();
}

QStringList ElidedTextLabel::lines(int width) const
{
    QTextLayout layout(m_text, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList result;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // The line in hand is number result.size() + 1. With a limit of 2 and one line stored,
        // this is the last one, and if text remains after it, everything from its start is elided
        // into it. A limit of 0 never matches, as the number starts at 1.
        if (result.size() + 1 == m_maximumLines && line.textStart() + line.textLength() < m_text.size()) {
            // simplified() turns line breaks into spaces, since the rest goes on one line.
            result << fontMetrics().elidedText(m_text.mid(line.textStart()).simplified(), Qt::ElideRight,
                                               width);
            break;
        }
        result << m_text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return result;
}

QSize ElidedTextLabel::sizeHint() const
{
    return QSize(textWidth(m_text), linesHeight(1));
}

QSize ElidedTextLabel::minimumSizeHint() const
{
    int widest = 0;
    for (const QString& word : m_text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        widest = std::max(widest, textWidth(word));
    return QSize(widest, linesHeight(1));
}

// Rounded up: a layout line as wide as the text rounded down would break it.
int ElidedTextLabel::textWidth(const QString& text) const
{
    return qCeil(QFontMetricsF(font()).horizontalAdvance(text));
}

int ElidedTextLabel::heightForWidth(int width) const
{
    // At least one line, so a label without text keeps its height.
    return linesHeight(std::max<int>(1, lines(width).size()));
}

int ElidedTextLabel::linesHeight(int count) const
{
    return count * fontMetrics().lineSpacing();
}

void ElidedTextLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(m_colour);
    const QStringList shown = lines(width());
    // drawText() takes the baseline, hence the ascent: with a spacing of 16 and an ascent of 12,
    // the baselines are at 12, 28 and so on.
    for (int i = 0; i < shown.size(); ++i)
        painter.drawText(QPoint(0, i * fontMetrics().lineSpacing() + fontMetrics().ascent()), shown[i]);
}
