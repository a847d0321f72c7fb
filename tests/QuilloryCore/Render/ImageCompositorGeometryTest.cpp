/*
 * Pins down the layout arithmetic of the compositor with hand-computed sizes and positions;
 * nothing is painted. A look and a shot size go into ImageCompositor::geometry, which pads the
 * framed content, grows the canvas to the aspect ratio, rounds it and then places the content in
 * the space gained. The tests take these stages one after another, then the corner radii and the
 * crop and turns that precede the layout. The last test ties the two halves together by requiring
 * the same geometry whether the look is transformed by geometry itself or beforehand.
 */
#include "QuilloryCore/Render/ImageCompositorGeometry.h"

#include "QuilloryCore/Geometry.h"
#include "Support/NearGeometry.h"

#include <gtest/gtest.h>

namespace {

// Sets only what the layout tests vary. Corner radius, crop and turns keep their defaults, and
// tests that need them set them on the result.
BeautifyOptions look(FrameStyle frame, double padding, AspectRatio aspect = AspectRatio::Auto,
                     ContentPosition position = ContentPosition::Center)
{
    BeautifyOptions options;
    options.frame = frame;
    options.padding = padding;
    options.aspect = aspect;
    options.position = position;
    return options;
}

} // namespace

TEST(ImageCompositorGeometry, CanvasIsPaddedThenGrownToTheRatioAndRounded)
{
    struct Case
    {
        AspectRatio aspect;
        QSizeF canvas;
    };
    // Padding is 0.1 of the longer side, so 1000 × 500 becomes 1200 × 700. The ratio then enlarges
    // one side and never shrinks the other: 16:9 widens to 700 × 16 / 9 = 1244.4, rounded to 1244,
    // while 9:16 heightens to 1200 × 16 / 9 = 2133.3, rounded to 2133.
    const Case cases[] = {
        {AspectRatio::Auto, {1200, 700}},        {AspectRatio::Square, {1200, 1200}},
        {AspectRatio::FourFive, {1200, 1500}},   {AspectRatio::NineSixteen, {1200, 2133}},
        {AspectRatio::SixteenNine, {1244, 700}}, {AspectRatio::OpenGraph, {1337, 700}},
        {AspectRatio::FourThree, {1200, 900}},   {AspectRatio::ThreeTwo, {1200, 800}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.aspect).toStdString());
        const ImageCompositor::Geometry geometry =
            ImageCompositor::geometry({1000, 500}, look(FrameStyle::None, 0.1, c.aspect));
        EXPECT_TRUE(Geometry::equal(geometry.canvas, c.canvas))
            << geometry.canvas.width() << " x " << geometry.canvas.height();
    }
}

TEST(ImageCompositorGeometry, PositionMovesTheContentTowardsItsEdgeOnlyWhereTheCanvasGrew)
{
    struct Case
    {
        AspectRatio aspect;
        ContentPosition position;
        QPointF origin;
    };
    // At 16:9 the canvas gains 44 in width, so the content starts at 100, 122 or 144, and Top or
    // Bottom act like Center because the height is still 700. The square gains 500 in height
    // instead, giving 100, 350 or 600, and there Leading has no effect.
    const Case cases[] = {
        {AspectRatio::SixteenNine, ContentPosition::Center, {122, 100}},
        {AspectRatio::SixteenNine, ContentPosition::Leading, {100, 100}},
        {AspectRatio::SixteenNine, ContentPosition::Trailing, {144, 100}},
        {AspectRatio::SixteenNine, ContentPosition::Top, {122, 100}},
        {AspectRatio::SixteenNine, ContentPosition::Bottom, {122, 100}},
        {AspectRatio::Square, ContentPosition::Center, {100, 350}},
        {AspectRatio::Square, ContentPosition::Top, {100, 100}},
        {AspectRatio::Square, ContentPosition::Bottom, {100, 600}},
        {AspectRatio::Square, ContentPosition::Leading, {100, 350}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.aspect).toStdString() + " " + rawValue(c.position).toStdString());
        expectNear(ImageCompositor::geometry({1000, 500}, look(FrameStyle::None, 0.1, c.aspect, c.position))
                       .contentOrigin,
                   c.origin);
    }
}

TEST(ImageCompositorGeometry, WithoutPaddingTheCanvasIsTheRoundedContent)
{
    // With neither padding nor a ratio there is no spare room, so no position may move the content
    // from the origin.
    for (const ContentPosition position : allCases<ContentPosition>()) {
        SCOPED_TRACE(rawValue(position).toStdString());

        const ImageCompositor::Geometry geometry =
            ImageCompositor::geometry({1000, 600}, look(FrameStyle::None, 0, AspectRatio::Auto, position));

        EXPECT_TRUE(Geometry::equal(geometry.canvas, QSizeF(1000, 600)));
        EXPECT_TRUE(Geometry::equal(geometry.contentOrigin, QPointF(0, 0)));
    }

    // A fractional size is rounded for the canvas only, and the content is centred in the
    // difference: (1001 − 1000.5) / 2 = 0.25.
    const ImageCompositor::Geometry fractional =
        ImageCompositor::geometry({1000.5, 600}, look(FrameStyle::None, 0));

    EXPECT_TRUE(Geometry::equal(fractional.canvas, QSizeF(1001, 600)));
    EXPECT_TRUE(Geometry::equal(fractional.contentOrigin, QPointF(0.25, 0)));
}

TEST(ImageCompositorGeometry, FramedContentIsPaddedAndPlacedAsAWhole)
{
    const ImageCompositor::Geometry geometry =
        ImageCompositor::geometry({1400, 900}, look(FrameStyle::MacLight, 0.1));

    // The device box is 1400 × 930; its margin is 10 % of its longer side.
    expectNear(geometry.canvas, QSizeF(1680, 1210));
    // The origin belongs to the whole device, title bar included. The screen therefore starts 30
    // lower, at 140 + 30 = 170.
    expectNear(geometry.contentOrigin, QPointF(140, 140));
    expectNear(geometry.screen(), QRectF(140, 170, 1400, 900));
    expectNear(geometry.shotRect(), QRectF(140, 170, 1400, 900));
}

TEST(ImageCompositorGeometry, CornerRadiusRoundsOnlyBareShotsAndStacks)
{
    struct Case
    {
        const char* name;
        QSizeF shot;
        FrameStyle frame;
        double layoutRadius;
        double screenCornerRadius;
    };
    // The two radii differ for windows and browsers: the layout asks for no rounding of the
    // screen, yet a corner radius is still reported. It scales with the shot, 11 at 1400 wide and
    // 11 × 630 / 1400 = 4.95 at 630.
    const Case cases[] = {
        {"bare shot: 6 % of its shorter side", {1000, 500}, FrameStyle::None, 30, 30},
        {"stack", {1400, 900}, FrameStyle::Stack, 54, 54},
        {"window of a 1400-unit shot", {1400, 900}, FrameStyle::MacLight, 0, 11},
        {"browser of a small shot", {630, 400}, FrameStyle::BrowserDark, 0, 4.95},
        {"phone keeps its own radius", {1400, 900}, FrameStyle::IphoneBlack, 126, 126},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BeautifyOptions options = look(c.frame, 0);
        // The strongest setting, so a frame that wrongly let this option affect its radius would
        // fail clearly.
        options.cornerRadius = 1;

        const ImageCompositor::Geometry geometry = ImageCompositor::geometry(c.shot, options);

        EXPECT_NEAR(geometry.layout.screenRadius, c.layoutRadius, geometryTolerance);
        EXPECT_NEAR(geometry.screenCornerRadius, c.screenCornerRadius, geometryTolerance);
    }
}

TEST(ImageCompositorGeometry, TransformedShotSizeCropsThenTurns)
{
    struct Case
    {
        std::optional<QRectF> crop;
        qint64 turns;
        QSizeF size;
    };
    // Crops are fractions of the shot, so this one leaves 500 × 800 of the 1000 × 800 used below.
    const QRectF leftHalf(0, 0, 0.5, 1);
    // Only the parity of the turns matters for the size: 1, −1, 3 and 5 swap width and height, 0
    // and 2 do not. The crop applies to the unturned shot, so the left half turned once is 800 ×
    // 500; turning first would give 400 × 1000.
    const Case cases[] = {
        {leftHalf, 1, {800, 500}},
        {leftHalf, -1, {800, 500}},
        {leftHalf, 3, {800, 500}},
        {leftHalf, 2, {500, 800}},
        {QRectF(0.5, 0, 1, 1), 0, {500, 800}}, // clipped to the shot
        {std::nullopt, 5, {800, 1000}},
        // Crops that cut nothing leave the size alone.
        {QRectF(2, 2, 1, 1), 0, {1000, 800}},
        {QRectF(0.2, 0, 0, 1), 0, {1000, 800}},
        {QRectF(0, 0, 1, 1), 0, {1000, 800}},
    };
    for (const Case& c : cases) {
        BeautifyOptions options;
        options.crop = c.crop;
        options.rotationQuarterTurns = c.turns;
        const QSizeF size = ImageCompositor::transformedShotSize({1000, 800}, options);
        EXPECT_TRUE(Geometry::equal(size, c.size))
            << "turns " << c.turns << ": " << size.width() << " x " << size.height();
    }
}

// The compositor renders a cropped or turned look as the transformed shot with the crop and turns
// removed; the editor lays its canvas with the original size and look. Both must agree.
TEST(ImageCompositorGeometry, TransformedLookHasTheGeometryOfItsTransformedShot)
{
    for (const FrameStyle frame : allCases<FrameStyle>()) {
        SCOPED_TRACE(rawValue(frame).toStdString());
        BeautifyOptions options = look(frame, 0.08, AspectRatio::FourFive, ContentPosition::Top);
        options.cornerRadius = 0.5;
        options.crop = QRectF(0.25, 0.25, 0.5, 0.5);
        options.rotationQuarterTurns = 1;
        // Copied after every other option is set, so the two looks differ in crop and turns alone.
        BeautifyOptions untransformed = options;
        untransformed.crop.reset();
        untransformed.rotationQuarterTurns = 0;

        // The crop keeps half of each side, 500 × 400, and the quarter turn makes that 400 × 500,
        // the size passed on the right.
        EXPECT_EQ(ImageCompositor::geometry({1000, 800}, options),
                  ImageCompositor::geometry({400, 500}, untransformed));
    }
}
