/*
 * Derives the interface's colours from a palette, its fonts from a table of pixel sizes, and
 * builds small widgets from both. Secondary and tertiary text go through primary(), and
 * translucent materials through the same withOpacity(). Nothing is cached: a colour fits the
 * palette passed in that call, so a view has to ask again when its palette changes.
 */
#include "InterfaceStyle.h"

#include "Tarnel/Shared/SystemFont.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

namespace {

constexpr qreal secondaryOpacity = 0.55;
constexpr qreal tertiaryOpacity = 0.25;

QColor withOpacity(QColor colour, qreal opacity)
{
    // Scales the alpha the colour already has: 0.5 at an opacity of 0.5 becomes 0.25.
    colour.setAlphaF(colour.alphaF() * opacity);
    return colour;
}

int pixelSize(InterfaceStyle::TextStyle style)
{
    using enum InterfaceStyle::TextStyle;
    // Without a default case a compiler can warn about a style that has no size; the return after
    // the switch serves values outside the enum.
    switch (style) {
    case Caption:
    case Footnote:
        return 10;
    case Callout:
        return 12;
    case Body:
    case Headline:
        return 13;
    case Title3:
        return 15;
    case Title2:
        return 17;
    case Title:
        return 22;
    }
    return 13;
}

} // namespace

namespace InterfaceStyle {

QColor accent(const QPalette& palette, qreal opacity)
{
    return withOpacity(palette.color(QPalette::Highlight), opacity);
}

QColor onAccent(const QPalette& palette)
{
    return palette.color(QPalette::HighlightedText);
}

QColor primary(const QPalette& palette, qreal opacity)
{
    return withOpacity(palette.color(QPalette::WindowText), opacity);
}

QColor secondary(const QPalette& palette)
{
    return primary(palette, secondaryOpacity);
}

QColor tertiary(const QPalette& palette)
{
    return primary(palette, tertiaryOpacity);
}

QColor underPageBackground(const QPalette& palette)
{
    constexpr qreal shade = 0.06;
    const QColor window = palette.color(QPalette::Window);
    const QColor text = palette.color(QPalette::WindowText);
    // Moves each channel 6% of the way to the text colour: a white window with black text gives
    // 0.94, a black window with white text 0.06. The result is opaque.
    return QColor::fromRgbF(window.redF() + (text.redF() - window.redF()) * shade,
                            window.greenF() + (text.greenF() - window.greenF()) * shade,
                            window.blueF() + (text.blueF() - window.blueF()) * shade);
}

QFont font(TextStyle style)
{
    // Body and Headline are both 13 pixels, so the weight alone tells them apart.
    return font(style, style == TextStyle::Headline ? QFont::DemiBold : QFont::Normal);
}

QFont font(TextStyle style, QFont::Weight weight)
{
    return systemFont(pixelSize(style), weight);
}

QLabel* captionLabel(const QString& text, Qt::Alignment alignment, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(font(TextStyle::Caption));
    label->setWordWrap(true);
    label->setAlignment(alignment);
    QPalette palette = label->palette();
    // Set on the label itself, this colour no longer follows the parent's palette.
    palette.setColor(QPalette::WindowText, secondary(palette));
    label->setPalette(palette);
    return label;
}

QFrame* horizontalDivider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QColor materialColor(const QPalette& palette, Material material)
{
    const QColor window = palette.color(QPalette::Window);
    switch (material) {
    case Material::Regular:
        return withOpacity(window, 0.94);
    case Material::UltraThin:
        return withOpacity(window, 0.60);
    case Material::Bar:
        return window;
    }
    return window;
}

void paintMaterial(QPainter& painter, const QPainterPath& shape, const QPalette& palette, qreal strokeOpacity,
                   Material material)
{
    // Saved and restored so that the caller's pen and render hints come back unchanged.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(shape, materialColor(palette, material));
    // The stroke is centred on the path, so half of its pixel falls outside the shape.
    painter.setPen(QPen(primary(palette, strokeOpacity), 1));
    painter.drawPath(shape);
    painter.restore();
}

} // namespace InterfaceStyle
