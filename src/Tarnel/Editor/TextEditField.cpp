#include "TextEditField.h"

#include <QKeyEvent>
#include <QPainter>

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
    event->accept();
    if (onCommit)
        onCommit();
}

void TextEditField::paintEvent(QPaintEvent* event)
{
    QLineEdit::paintEvent(event);
    QPainter painter(this);
    QColor colour = palette().color(QPalette::WindowText);
    colour.setAlphaF(0.6f);
    // The pattern counts in pen widths; at width 1 that is points. A square cap would lengthen
    // every dash by the width and close the gaps.
    QPen pen(colour, 1, Qt::CustomDashLine, Qt::FlatCap);
    pen.setDashPattern({2, 2});
    painter.setPen(pen);
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

bool TextEditField::isCommitKey(const QKeyEvent& event)
{
    return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter || event.key() == Qt::Key_Escape;
}
