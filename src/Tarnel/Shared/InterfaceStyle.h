#pragma once

// The interface's shared colours, text styles and materials, so that every view reads them from
// one place instead of picking palette roles and font sizes of its own.
//
// Colours come from the palette handed in, so a view follows its own palette (and the desktop's
// light or dark scheme). Qt 6.4 has no accent role: the selection colour stands for it. Secondary
// and tertiary text are the text colour made translucent, which keeps them readable on any backing.
// Text styles are sizes in pixels (one point of the design is one pixel here). GUI thread only.

#include <QColor>
#include <QFont>

class QFrame;
class QLabel;
class QPainter;
class QPainterPath;
class QPalette;
class QWidget;

namespace InterfaceStyle {

QColor accent(const QPalette& palette, qreal opacity = 1);
// Text and symbols drawn on the accent colour.
QColor onAccent(const QPalette& palette);
QColor primary(const QPalette& palette, qreal opacity = 1);
QColor secondary(const QPalette& palette);
QColor tertiary(const QPalette& palette);
// What lies under a page's content, around a picture shown on it: the window colour shaded a little
// towards the text colour, so that it stands back in a light scheme and a dark one alike.
QColor underPageBackground(const QPalette& palette);

enum class TextStyle
{
    Caption,
    Footnote,
    Callout,
    Body,
    Headline,
    Title3,
    Title2,
    Title,
};

// The style's size and weight (semibold for the headline, regular otherwise).
QFont font(TextStyle style);
QFont font(TextStyle style, QFont::Weight weight);

// A caption under a control: caption style, secondary colour, wrapped onto as many lines as it needs.
QLabel* captionLabel(const QString& text, Qt::Alignment alignment, QWidget* parent);
// A thin line across a column, between its groups.
QFrame* horizontalDivider(QWidget* parent = nullptr);

// The backings of floating panels and bars. Plain X11 windows cannot blur what lies behind them,
// so a translucent fill of the window colour stands in for the blur.
enum class Material
{
    Regular,
    UltraThin,
    Bar,
};

QColor materialColor(const QPalette& palette, Material material);
// Fills `shape` with the material and outlines it with one pixel of the primary colour at
// `strokeOpacity` (no outline at 0).
void paintMaterial(QPainter& painter, const QPainterPath& shape, const QPalette& palette, qreal strokeOpacity,
                   Material material = Material::Regular);

} // namespace InterfaceStyle
