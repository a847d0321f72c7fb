/*
 * Checks fonts, colours and materials against fixed values. The colours are derived from a palette
 * passed in by the caller, so a test palette with known entries makes each result predictable. The
 * last test paints a material into an image and reads single pixels back.
 */
#include "Tarnel/Shared/InterfaceStyle.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <gtest/gtest.h>

using InterfaceStyle::Material;
using InterfaceStyle::TextStyle;

namespace {

// Every role has its own colour, so a function that reads the wrong role gives a visibly different
// result.
QPalette testPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Highlight, QColor(0, 100, 200));
    palette.setColor(QPalette::HighlightedText, QColor(250, 250, 250));
    palette.setColor(QPalette::WindowText, QColor(20, 30, 40));
    palette.setColor(QPalette::Window, QColor(200, 210, 220));
    return palette;
}

} // namespace

TEST(InterfaceStyle, TextStylesAreSizedInPixels)
{
    const struct
    {
        TextStyle style;
        int pixelSize;
        QFont::Weight weight;
    } cases[] = {
        {TextStyle::Caption, 10, QFont::Normal},    {TextStyle::Footnote, 10, QFont::Normal},
        {TextStyle::Callout, 12, QFont::Normal},    {TextStyle::Body, 13, QFont::Normal},
        {TextStyle::Headline, 13, QFont::DemiBold}, {TextStyle::Title3, 15, QFont::Normal},
        {TextStyle::Title2, 17, QFont::Normal},     {TextStyle::Title, 22, QFont::Normal},
    };
    for (const auto& [style, pixelSize, weight] : cases) {
        SCOPED_TRACE(int(style));
        const QFont font = InterfaceStyle::font(style);
        EXPECT_EQ(font.pixelSize(), pixelSize);
        // Qt reports -1 for the point size when a font was sized in pixels.
        EXPECT_EQ(font.pointSize(), -1);
        EXPECT_EQ(font.weight(), weight);
    }
    // A weight passed in replaces the one that belongs to the style.
    EXPECT_EQ(InterfaceStyle::font(TextStyle::Callout, QFont::Medium).weight(), QFont::Medium);
}

TEST(InterfaceStyle, ColoursComeFromThePaletteWithTheirOpacities)
{
    const QPalette palette = testPalette();

    EXPECT_EQ(InterfaceStyle::accent(palette), QColor(0, 100, 200));
    EXPECT_EQ(InterfaceStyle::onAccent(palette), QColor(250, 250, 250));
    EXPECT_EQ(InterfaceStyle::primary(palette), QColor(20, 30, 40));
    // rgb() leaves the alpha out, so this compares the colour alone; the next line checks the
    // opacity.
    EXPECT_EQ(InterfaceStyle::primary(palette, 0.06).rgb(), QColor(20, 30, 40).rgb());
    EXPECT_NEAR(InterfaceStyle::primary(palette, 0.06).alphaF(), 0.06, 0.001);
    EXPECT_NEAR(InterfaceStyle::accent(palette, 0.25).alphaF(), 0.25, 0.001);
    EXPECT_NEAR(InterfaceStyle::secondary(palette).alphaF(), 0.55, 0.001);
    EXPECT_NEAR(InterfaceStyle::tertiary(palette).alphaF(), 0.25, 0.001);
}

TEST(InterfaceStyle, TheUnderPageBackgroundIsTheWindowShadedTowardsTheText)
{
    QPalette palette = testPalette();
    // The window moves about 6% of the way to the text: for red, 200 + 0.06 * (20 - 200) is 189.2,
    // giving 189.
    EXPECT_EQ(InterfaceStyle::underPageBackground(palette).rgb(), QColor(189, 199, 209).rgb());
    palette.setColor(QPalette::Window, QColor(30, 30, 30));
    palette.setColor(QPalette::WindowText, QColor(230, 230, 230));
    // The same share makes a dark window lighter: 30 + 0.06 * (230 - 30) = 42.
    EXPECT_EQ(InterfaceStyle::underPageBackground(palette).rgb(), QColor(42, 42, 42).rgb());
}

TEST(InterfaceStyle, MaterialsAreTheWindowColourAtTheirOpacities)
{
    const QPalette palette = testPalette();
    const struct
    {
        Material material;
        qreal opacity;
    } cases[] = {{Material::Regular, 0.94}, {Material::UltraThin, 0.60}, {Material::Bar, 1}};
    for (const auto& [material, opacity] : cases) {
        SCOPED_TRACE(int(material));
        const QColor colour = InterfaceStyle::materialColor(palette, material);
        EXPECT_EQ(colour.rgb(), QColor(200, 210, 220).rgb());
        EXPECT_NEAR(colour.alphaF(), opacity, 0.002);
    }
}

TEST(InterfaceStyle, PaintedMaterialFillsTheShapeAndOutlinesIt)
{
    QImage image(40, 40, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainterPath shape;
    // The half pixels put the edge on the middle of pixel 5, so an outline one pixel wide covers
    // that pixel fully and leaves no blended colour.
    shape.addRect(QRectF(5.5, 5.5, 29, 29));
    QPainter painter(&image);

    // Bar is opaque, so on the transparent image the fill comes out as exactly the window colour.
    InterfaceStyle::paintMaterial(painter, shape, testPalette(), 1, Material::Bar);
    // Painting has to be finished before the pixels are read.
    painter.end();

    EXPECT_EQ(image.pixel(20, 20), QColor(200, 210, 220).rgba());
    // On the left edge: the outline in the text colour, not the fill.
    EXPECT_EQ(image.pixel(5, 20), QColor(20, 30, 40).rgba());
    EXPECT_EQ(qAlpha(image.pixel(2, 20)), 0);
}
