/*
 * Renders the icons from SymbolIcon to images and judges them by their pixels: how many are
 * covered, and whether opaque ones have exactly the expected colour. The names are split into two
 * tables because the demands differ. Those in the first must exist and cover enough of the square,
 * while those in the second must also have the exact size and tint. The tests go through the
 * helpers rendered and opaquePixelsOf, the latter both counting and checking.
 */
#include "Tarnel/Platform/SymbolIcon.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <gtest/gtest.h>

namespace {

// These names are held to looser checks than the second table: a non-null icon, and enough
// coverage at 15 and 16 pixels. Exact tinting is tested on one of them, the trash.
constexpr const char* themeSymbols[] = {
    "aqi.medium",
    "arrow.down.to.line",
    "arrow.left.to.line",
    "arrow.right.to.line",
    "arrow.triangle.2.circlepath",
    "arrow.up.and.down.and.arrow.left.and.right",
    "arrow.up.to.line",
    "arrow.uturn.backward",
    "arrow.uturn.forward",
    "checkmark.circle.fill",
    "checkmark.shield.fill",
    "circle.circle",
    "circle.slash",
    "clock",
    "crop",
    "crop.rotate",
    "doc.on.clipboard",
    "doc.on.doc",
    "drop.fill",
    "drop.halffull",
    "envelope",
    "eraser",
    "exclamationmark.triangle",
    "exclamationmark.triangle.fill",
    "gearshape",
    "highlighter",
    "lock.shield",
    "macwindow",
    "magnifyingglass",
    "pencil",
    "pencil.and.outline",
    "pencil.tip.crop.circle",
    "photo.badge.plus",
    "photo.on.rectangle",
    "plus",
    "rectangle.dashed",
    "sidebar.right",
    "square.and.arrow.up",
    "square.grid.2x2",
    "star.fill",
    "strikethrough",
    "textformat",
    "trash",
    "trash.slash",
    "underline",
    "wand.and.stars",
};

// Each name here is rendered at 14, 16 and 28 pixels and must give an image of just that size with
// opaque pixels in the tint.
constexpr const char* drawnSymbols[] = {
    "arrow.up.left.and.arrow.down.right",
    "arrow.up.right",
    "aspectratio",
    "button.roundedtop.horizontal",
    "camera.viewfinder",
    "checkerboard.rectangle",
    "checkmark.circle",
    "circle.lefthalf.filled",
    "display",
    "doc.text",
    "hand.raised",
    "menubar.rectangle",
    "paintpalette",
    "pencil.circle",
    "rectangle",
    "rectangle.bottomthird.inset.filled",
    "rectangle.fill",
    "rotate.left",
    "rotate.right",
    "sparkles",
    "star",
    "star.slash",
};

// The side is in logical pixels, so 16 at scale 2 asks for an image 32 pixels wide. ARGB32 does
// not premultiply colour by alpha, so colours can be compared directly.
QImage rendered(const QIcon& icon, int side, qreal scale = 1)
{
    return icon.pixmap(QSize(side, side), scale).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Checks that every fully opaque pixel of `image` is `colour` and returns how many there are.
int opaquePixelsOf(const QImage& image, const QColor& colour)
{
    int opaque = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // Partly transparent pixels along smoothed edges are passed over, since rounding
            // during blending can shift their colour slightly.
            if (qAlpha(pixel) != 255)
                continue;
            ++opaque;
            // A wrong colour fails the test but is still counted, so callers have to read the
            // count together with this check.
            EXPECT_EQ(pixel, colour.rgba()) << x << "," << y;
        }
    }
    return opaque;
}

} // namespace

TEST(SymbolIcon, EverySymbolOfTheTableHasAnIconAndOthersAreNull)
{
    for (const char* symbol : themeSymbols)
        EXPECT_FALSE(SymbolIcon::icon(QLatin1String(symbol)).isNull()) << symbol;
    for (const char* symbol : drawnSymbols) {
        EXPECT_FALSE(SymbolIcon::icon(QLatin1String(symbol)).isNull()) << symbol;
        // The tinted and untinted requests are both tried, as either could fail on its own.
        EXPECT_FALSE(SymbolIcon::icon(QLatin1String(symbol), Qt::red).isNull()) << symbol;
    }
    // An unknown name must give a null icon, which callers can detect, with or without a tint.
    EXPECT_TRUE(SymbolIcon::icon(QStringLiteral("no.such.symbol")).isNull());
    EXPECT_TRUE(SymbolIcon::icon(QStringLiteral("no.such.symbol"), Qt::red).isNull());
}

TEST(SymbolIcon, ThemeIconsShowSomethingAtTheSizesTheInterfaceUses)
{
    for (const char* symbol : themeSymbols) {
        for (const int side : {15, 16}) {
            SCOPED_TRACE(testing::Message() << symbol << " at " << side);
            const QImage image = rendered(SymbolIcon::icon(QLatin1String(symbol), Qt::black), side);
            // Counts pixels that are at least about half opaque, so a faint smear does not pass
            // for a symbol.
            int mostlyCovered = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x)
                    mostlyCovered += qAlpha(image.pixel(x, y)) > 127;
            }
            // At 16 pixels this asks for more than 16 of the 256, which is more than one thin line
            // across the square.
            EXPECT_GT(mostlyCovered, side);
        }
    }
}

TEST(SymbolIcon, TintPaintsTheShapeInTheColourAtEverySize)
{
    const QColor tint(10, 200, 30);
    for (const int side : {16, 22, 40}) {
        SCOPED_TRACE(side);
        // The untinted icon serves as the reference for the shape: tinting may change colours, but
        // the alpha of each pixel must stay equal.
        const QImage plain = rendered(SymbolIcon::icon(QStringLiteral("trash")), side);
        const QImage tinted = rendered(SymbolIcon::icon(QStringLiteral("trash"), tint), side);

        // Sizes must agree first, because the loops use the plain image's bounds to read the
        // tinted one.
        ASSERT_EQ(tinted.size(), plain.size());
        for (int y = 0; y < plain.height(); ++y) {
            for (int x = 0; x < plain.width(); ++x)
                ASSERT_EQ(qAlpha(tinted.pixel(x, y)), qAlpha(plain.pixel(x, y))) << x << "," << y;
        }
        EXPECT_GT(opaquePixelsOf(tinted, tint), 0);
    }
}

TEST(SymbolIcon, DrawnSymbolsCoverPixelsInExactlyTheTintAtEverySize)
{
    const QColor tint(10, 200, 30);
    for (const char* symbol : drawnSymbols) {
        for (const int side : {14, 16, 28}) {
            SCOPED_TRACE(testing::Message() << symbol << " at " << side);
            const QImage image = rendered(SymbolIcon::icon(QLatin1String(symbol), tint), side);
            ASSERT_EQ(image.size(), QSize(side, side));
            EXPECT_GT(opaquePixelsOf(image, tint), 0);
        }
    }
}

TEST(SymbolIcon, DrawnSymbolsAreDrawnAtThePixelDensityAsked)
{
    const QImage single = rendered(SymbolIcon::icon(QStringLiteral("paintpalette"), Qt::black), 16);
    const QImage doubled = rendered(SymbolIcon::icon(QStringLiteral("paintpalette"), Qt::black), 16, 2);

    EXPECT_EQ(doubled.size(), QSize(32, 32));
    // Twice the density gives about four times the pixels, and smoothed edges make that inexact,
    // hence the factor of 3. A symbol left at 16 pixels within the larger image would keep roughly
    // the same count and fail.
    EXPECT_GT(opaquePixelsOf(doubled, Qt::black), 3 * opaquePixelsOf(single, Qt::black));
}

TEST(SymbolIcon, DrawnSymbolsWithoutATintTakeThePaletteTextColour)
{
    // With no tint given, the expected colour is read from the application's palette, so the test
    // holds under light and dark themes.
    const QColor text = QGuiApplication::palette().color(QPalette::Active, QPalette::WindowText);

    const QImage image = rendered(SymbolIcon::icon(QStringLiteral("circle.lefthalf.filled")), 16);

    EXPECT_GT(opaquePixelsOf(image, text), 0);
}

TEST(SymbolIcon, TheRectangleToolIsAnOutlineAndTheRedactionToolASolidBlock)
{
    for (const int side : {16, 22}) {
        SCOPED_TRACE(side);
        const QImage outline = rendered(SymbolIcon::icon(QStringLiteral("rectangle"), Qt::black), side);
        const QImage block = rendered(SymbolIcon::icon(QStringLiteral("rectangle.fill"), Qt::black), side);
        // For a side of 16 this is the pixel (8, 8), well inside the shape: clear for the outline,
        // solid for the block.
        const QPoint middle(side / 2, side / 2);

        int outlineCovered = 0;
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x)
                outlineCovered += qAlpha(outline.pixel(x, y)) > 127;
        }

        EXPECT_EQ(qAlpha(outline.pixel(middle)), 0);
        // A clear middle alone would also fit an empty image, so the outline must cover more than
        // 32 pixels at a side of 16. A one-pixel ring around a 12 by 12 square, for example, has
        // 44.
        EXPECT_GT(outlineCovered, 2 * side);
        EXPECT_EQ(qAlpha(block.pixel(middle)), 255);
    }
}
