#pragma once

// Marks laid on recognised words: a highlight over, a line under or a line through each of `rects`.

#include <vector>

#include <QRectF>

#include "QuilloryCore/Annotation/AnnotationLayer.h"
#include "QuilloryCore/Annotation/TextMarkStyle.h"
#include "QuilloryCore/RGBA.h"

class QPainter;

struct TextMarkLayer : AnnotationLayer
{
    TextMarkLayer(TextMarkStyle style, RGBA color, std::vector<QRectF> rects);

    TextMarkStyle style;
    RGBA color;
    std::vector<QRectF> rects;

    static constexpr double highlightOpacity = 0.4;
    // For a word rectangle r: max(0.09 x height, 2).
    static double lineThickness(const QRectF& r);
    // max(0.07 x height, 1.5).
    static double strikeThickness(const QRectF& r);
    // What is filled for one word: the word itself (highlight), a bar whose top lies a tenth of the
    // height above its bottom edge (underline), or a bar centred on its middle (strike).
    static QRectF lineRect(const QRectF& r, TextMarkStyle style);

    // Fills the mark of every rectangle in the colour made opaque, all in one non-zero fill, so
    // overlapping marks are covered once; highlights at highlightOpacity. Without rectangles
    // nothing is drawn and the painter is untouched; otherwise its state is restored.
    static void draw(const TextMarkLayer& layer, QPainter& painter);

    friend bool operator==(const TextMarkLayer& a, const TextMarkLayer& b);
};
