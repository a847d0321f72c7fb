#pragma once

// A symbol and a line of text on a capsule of the regular material, as the main window's toast and
// drop overlay show them. Painted, not laid out with child labels, so that the whole capsule fades
// with the painter's opacity.

#include <QFont>
#include <QIcon>
#include <QMargins>
#include <QRect>
#include <QString>

class QPainter;
class QPalette;

struct CapsuleLabel
{
    QIcon symbol;
    QString text;
    QFont font;
    QMargins padding;

    QSize sizeHint() const;
    // Paints the capsule filling `bounds`, with its symbol and text centred in it.
    void paint(QPainter& painter, const QRect& bounds, const QPalette& palette) const;
};
