/*
 * Measures, hit-tests and draws a turned text box. font() gives a bold font of whole pixel size
 * and fontScale() the factor back to the exact size; size() and draw() share that pair and the
 * same line splitting, so the drawn lines fit the measured box. box() joins position, measured
 * size and angle for contains() and handles(). The text is measured anew on each call, so changing
 * a field needs no refresh.
 */
#include "TextLayer.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTextLayout>
#include <QtMath>

#include "QuilloryCore/Geometry.h"

namespace {

// A device of 72 dots per inch, where a font's point size is its pixel size.
const QPaintDevice& referenceDevice()
{
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_RGBA8888_Premultiplied);
        // QImage keeps its resolution in dots per metre: 72 / 0.0254 is about 2834.6, rounded to
        // 2835, which converts back to 72 dpi.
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
    return std::ceil(usableFontSize(size));
}

QStringList lines(const QString& text)
{
    // "\r\n" comes first so that the pair counts as one break: "a\r\nb" gives two lines, not
    // three. Empty lines are kept, so a trailing break adds a line to the height.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|[\n\r\u2028\u2029]"));
    return text.split(lineBreak);
}

// One line laid out unwrapped; its top left is the layout's origin.
void drawLine(const QString& text, const QFont& font, QPointF topLeft, QPainter& painter)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    layout.draw(&painter, topLeft);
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
    // Built once, on first use, which must come after the QGuiApplication exists because
    // QFontDatabase needs it. A later change of the system font is not picked up.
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
    // Size 12.5 is laid out at 13 and gives about 0.96; a whole size gives 1.
    return usableFontSize(size) / laidOutFontSize(size);
}

TextLayer::Attributes TextLayer::attributes(double alpha) const
{
    return {font(fontSize), fontScale(fontSize), color.withAlpha(alpha).toColor()};
}

QSizeF TextLayer::size() const
{
    const QFontMetricsF metrics(font(fontSize));
    const QStringList measured = lines(text.isEmpty() ? placeholder() : text);
    double width = 0;
    for (const QString& line : measured)
        width = std::max(width, metrics.horizontalAdvance(line));
    const double scale = fontScale(fontSize);
    // The last line adds its height, not a full line spacing: three lines of height 16 and spacing
    // 18 measure 16 + 2 * 18 = 52 before scaling.
    return QSizeF(width * scale, (metrics.height() + (measured.size() - 1) * metrics.lineSpacing()) * scale);
}

TurnedBox TextLayer::box() const
{
    return {position, size(), rotation};
}

QPointF TextLayer::localPoint(QPointF point) const
{
    // The conversion does not depend on the size, so an empty one spares measuring the text.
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

void TextLayer::draw(const TextLayer& layer, QPainter& painter)
{
    if (layer.text.isEmpty())
        return;
    const QSizeF size = layer.size();
    const Attributes attributes = layer.attributes();
    const double lineSpacing = QFontMetricsF(attributes.font).lineSpacing();
    painter.save();
    painter.translate(layer.position);
    painter.rotate(qRadiansToDegrees(layer.rotation));
    // This shift comes before the scale because size() is already scaled. After the scale, offsets
    // are in the laid-out font's units, which is why the loop uses the unscaled line spacing.
    painter.translate(-size.width() / 2, -size.height() / 2);
    painter.scale(attributes.fontScale, attributes.fontScale);
    painter.setPen(attributes.color);
    const QStringList drawn = lines(layer.text);
    for (qsizetype i = 0; i < drawn.size(); ++i)
        drawLine(drawn[i], attributes.font, QPointF(0, i * lineSpacing), painter);
    painter.restore();
}

bool operator==(const TextLayer& a, const TextLayer& b)
{
    return a.id() == b.id() && a.text == b.text && a.color == b.color && a.fontSize == b.fontSize &&
           Geometry::equal(a.position, b.position) && a.rotation == b.rotation;
}
