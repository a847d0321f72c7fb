/*
 * Measures a text layer and hit-tests it as a turned box. Fonts are laid out at a whole point size
 * and the measurements then multiplied by `fontScale`, so a caller of `attributes` has to apply
 * the scale along with the font. `size` feeds `box`, and `contains` and `handles` work from that
 * box, so they follow the text, font size and rotation at the time of the call.
 */
#include "TextLayer.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QRegularExpression>

#include "Geometry.h"

namespace {

// A device of 72 dots per inch, where a font's point size is its pixel size.
const QPaintDevice& referenceDevice()
{
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_RGBA8888_Premultiplied);
        // QImage stores whole dots per metre: 72 / 0.0254 is about 2834.6 and becomes 2835.
        const int dotsPerMeter = qRound(72 / 0.0254);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return device;
}

double usableFontSize(double size)
{
    if (!std::isfinite(size) || size <= 0)
        return TextLayer::defaultFontSize;
    return std::min(size, TextLayer::maxFontSize);
}

double laidOutFontSize(double size)
{
    // 12.3 becomes 13, and `fontScale` then gives 12.3 / 13, about 0.946, to bring the text back
    // to its size.
    return std::ceil(usableFontSize(size));
}

} // namespace

TextLayer::TextLayer(QString text, RGBA color, double fontSize, QPointF position, double rotation)
    : text(std::move(text)), color(color), fontSize(fontSize), position(position), rotation(rotation)
{}

QString TextLayer::placeholder()
{
    return QStringLiteral("Add Text");
}

QFont TextLayer::font(double size)
{
    // Built once, on the first call, which needs the application object to exist for the font
    // database.
    static const QFont bold = [] {
        QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        font.setWeight(QFont::Bold);
        // Hinting would round advances to whole pixels, so text would measure differently at
        // fractional sizes and in previews than at full size.
        font.setHintingPreference(QFont::PreferNoHinting);
        return font;
    }();
    QFont font = bold;
    font.setPointSizeF(laidOutFontSize(size));
    return QFont(font, &referenceDevice());
}

double TextLayer::fontScale(double size)
{
    return usableFontSize(size) / laidOutFontSize(size);
}

TextLayer::Attributes TextLayer::attributes(double alpha) const
{
    RGBA colour = color;
    // Replaces the colour's own alpha; the two are not multiplied.
    colour.a = alpha;
    return {font(fontSize), fontScale(fontSize), colour.toColor()};
}

QSizeF TextLayer::size() const
{
    // The pair \r\n comes first so that it counts as one break, not two.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|[\n\r\u2028\u2029]"));
    const QFontMetricsF metrics(font(fontSize));
    const QStringList lines = (text.isEmpty() ? placeholder() : text).split(lineBreak);
    double width = 0;
    for (const QString& line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    const double scale = fontScale(fontSize);
    return QSizeF(width * scale, (metrics.height() + (lines.size() - 1) * metrics.lineSpacing()) * scale);
}

TurnedBox TextLayer::box() const
{
    return {position, size(), rotation};
}

QPointF TextLayer::localPoint(QPointF point) const
{
    // Only the centre and rotation matter here, so the text is not measured.
    return TurnedBox{position, QSizeF(), rotation}.localPoint(point);
}

bool TextLayer::contains(QPointF point, double padding) const
{
    return box().contains(point, padding);
}

TextLayer::Handles TextLayer::handles(double padding) const
{
    const TurnedBox turned = box();
    const double reach = turned.size.width() / 2 + padding;
    return {turned.imagePoint(QPointF(-reach, 0)), turned.imagePoint(QPointF(reach, 0))};
}

bool operator==(const TextLayer& a, const TextLayer& b)
{
    // Rotations are compared as numbers: angles a full turn apart differ.
    return a.id() == b.id() && a.text == b.text && a.color == b.color && a.fontSize == b.fontSize &&
           Geometry::equal(a.position, b.position) && a.rotation == b.rotation;
}
