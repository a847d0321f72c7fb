/*
 * Gives a line edit its own commit keys and its own painting. A commit key passes through twice:
 * event() accepts it as a shortcut override, then keyPressEvent() gets it as a plain key press and
 * runs onCommit. Painting goes in layers: QLineEdit's own content, the placeholder where QLineEdit
 * left it out, then the dashed frame. The placeholder depends on m_composing, which
 * inputMethodEvent() keeps current.
 */
#include "TextEditField.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>

namespace {

// QLineEdit's own margins around its text line, pixels.
constexpr int horizontalMargin = 2;

} // namespace

TextEditField::TextEditField(QWidget* parent) : QLineEdit(parent)
{
    setFrame(false);
    setAlignment(Qt::AlignCenter);
    setAutoFillBackground(false);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    setPalette(palette);
}

bool TextEditField::event(QEvent* event)
{
    // Qt asks with ShortcutOverride before it tries shortcuts; accepting makes it deliver the key
    // as an ordinary key press instead.
    if (event->type() == QEvent::ShortcutOverride && isCommitKey(static_cast<QKeyEvent&>(*event))) {
        event->accept();
        return true;
    }
    return QLineEdit::event(event);
}

void TextEditField::keyPressEvent(QKeyEvent* event)
{
    if (!isCommitKey(*event)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // QLineEdit never sees a commit key, so its returnPressed signal does not fire for one.
    event->accept();
    if (onCommit)
        onCommit();
}

void TextEditField::inputMethodEvent(QInputMethodEvent* event)
{
    // The event that ends a composition has an empty preedit string, which clears the flag again.
    m_composing = !event->preeditString().isEmpty();
    QLineEdit::inputMethodEvent(event);
}

void TextEditField::paintEvent(QPaintEvent* event)
{
    QLineEdit::paintEvent(event);
    QPainter painter(this);
    if (hidesPlaceholder())
        paintPlaceholder(painter);
    QColor colour = palette().color(QPalette::WindowText);
    colour.setAlphaF(0.6f);
    // The pattern counts in pen widths; at width 1 that is points. A square cap would lengthen
    // every dash by the width and close the gaps.
    QPen pen(colour, 1, Qt::CustomDashLine, Qt::FlatCap);
    pen.setDashPattern({2, 2});
    painter.setPen(pen);
    // Half a pixel inwards puts the pen's centre line on pixel centres: in a field 100 wide the
    // line runs from 0.5 to 99.5, so its whole width stays inside the widget.
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

bool TextEditField::hidesPlaceholder() const
{
    return text().isEmpty() && !m_composing && !placeholderText().isEmpty() &&
           (alignment() & Qt::AlignHCenter) && hasFocus();
}

void TextEditField::paintPlaceholder(QPainter& painter) const
{
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect contents =
        style()->subElementRect(QStyle::SE_LineEditContents, &option, this).marginsRemoved(textMargins());
    const QFontMetrics metrics = fontMetrics();
    // Glyphs taken from a fallback font can be taller than the field's own font, so the larger
    // height counts.
    const int lineHeight = std::max(metrics.boundingRect(placeholderText()).height(), metrics.height());
    // The added 1 rounds an odd remainder up: contents 21 high and a line of 16 leave 5, and the
    // text starts 3 down.
    const QRect line(contents.x() + horizontalMargin, contents.y() + (contents.height() - lineHeight + 1) / 2,
                     contents.width() - 2 * horizontalMargin, lineHeight);
    // The caller draws the frame with this same painter, so the clip to the contents has to be
    // undone or it would cut the dashes off.
    painter.save();
    painter.setClipRect(contents);
    painter.setPen(palette().placeholderText().color());
    painter.drawText(line, int(QStyle::visualAlignment(layoutDirection(), alignment())),
                     metrics.elidedText(placeholderText(), Qt::ElideRight, line.width()));
    painter.restore();
}

bool TextEditField::isCommitKey(const QKeyEvent& event)
{
    return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter || event.key() == Qt::Key_Escape;
}
