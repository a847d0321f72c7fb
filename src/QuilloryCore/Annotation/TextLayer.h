#pragma once

// A text box: bold system-font text centred on `position` and turned by `rotation` (radians)
// about it. Font sizes are image pixels, exact also when fractional. Qt lays fonts out at whole
// pixel sizes only (12.5 becomes 13), so the text is laid out with font(size), a font of the next
// whole pixel size resolved against a 72-dpi reference device (where a point is a pixel), and
// drawn scaled by fontScale(size); hinting is off, so the scaled text has exactly the size asked
// for. Draw through QTextLayout with that font: QPainter::setFont would resolve the size again for
// the target's resolution. Text is measured and drawn line by line.

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include "QuilloryCore/Annotation/AnnotationLayer.h"
#include "QuilloryCore/Annotation/TurnedBox.h"
#include "QuilloryCore/RGBA.h"

class QPainter;

struct TextLayer : AnnotationLayer
{
    TextLayer(QString text, RGBA color, double fontSize, QPointF position, double rotation = 0);

    QString text;
    RGBA color;
    double fontSize;
    QPointF position;
    double rotation;

    // What the editor shows, and size() measures, while the text is empty.
    static QString placeholder();
    // Sizes that are not positive or not finite fall back to the system's default text size, and
    // sizes beyond maxFontSize are clamped, so no document can make the font engine draw giant glyphs.
    static constexpr double defaultFontSize = 13;
    static constexpr double maxFontSize = 10000;
    static QFont font(double size);
    // The size asked for over the laid-out font's pixel size: at most 1.
    static double fontScale(double size);

    struct Attributes
    {
        QFont font;
        double fontScale;
        // The layer's colour with its alpha replaced by the given one (not multiplied).
        QColor color;
    };
    Attributes attributes(double alpha = 1) const;

    // The measured text (or placeholder) at the layer's exact size, without padding: its widest
    // line by its lines' height.
    QSizeF size() const;
    QPointF localPoint(QPointF point) const;
    bool contains(QPointF point, double padding) const;

    struct Handles
    {
        QPointF left;
        QPointF right;
    };
    // On the box's horizontal centre line, padding outside its left and right edges, turning with it.
    Handles handles(double padding) const;
    // The measured box centred on the position, turned with the layer.
    TurnedBox box() const;

    // Draws the text in its colour made opaque, its measured box centred on the position and turned
    // with it, each line from the box's left edge. Empty text draws nothing (the placeholder is only
    // measured) and leaves the painter untouched; otherwise its state is restored.
    static void draw(const TextLayer& layer, QPainter& painter);

    friend bool operator==(const TextLayer& a, const TextLayer& b);
};
