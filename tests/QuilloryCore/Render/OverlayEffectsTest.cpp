/*
 * Checks the decorative effects at three levels: the random generator they draw from, the list of
 * pieces computed for a canvas, and the pixels painted in the pass behind the content and the pass
 * in front of it. Everything rests on determinism: canvas size and effect give the seed, the seed
 * gives the draws, and the draws give the pieces, so exact numbers can be expected. The content
 * rectangle then decides which pieces come to the front and which are dropped for reaching in too
 * far. Passes are drawn on transparent bitmaps, where alpha alone tells what was painted.
 */
#include "QuilloryCore/Render/OverlayEffects.h"

#include "QuilloryCore/Geometry.h"
#include "QuilloryCore/Image/OffscreenRender.h"
#include "QuilloryCore/Render/OverlayEffectsRandom.h"
#include "Support/RenderedImages.h"

#include <QPainter>
#include <array>
#include <gtest/gtest.h>
#include <limits>

using OverlayEffects::Pass;
using OverlayEffects::Piece;
using OverlayEffects::Random;

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();

// The content sits centred on the canvas, 400 from the left and right edges and 250 from the top
// and bottom.
const QSizeF canvas(1600, 1000);
const QRectF content(400, 250, 800, 500);

// One pixel stands for one unit, so piece bounds can be compared with pixel positions directly. A
// failed render becomes a null image.
QImage drawPass(OverlayEffect effect, const QSizeF& size, const QRectF& around, Pass pass)
{
    return ImageCompositor::renderOffscreen(
               size, 1, [&](QPainter& painter) { OverlayEffects::draw(effect, size, around, pass, painter); })
        .value_or(QImage());
}

// An image without rows, such as a null one, counts as blank too.
bool isBlank(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) != 0)
                return false;
        }
    }
    return true;
}

// Every painted pixel lies within one of the rectangles, give or take the antialiased pixel.
bool paintsOnlyWithin(const QImage& image, const std::vector<QRectF>& rects)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) == 0)
                continue;
            // The pixel is judged by its centre, and each rectangle is grown by 1 because
            // antialiasing colours pixels whose centre lies just outside the shape. With no
            // rectangles, a single painted pixel is enough to fail.
            const QPointF centre(x + 0.5, y + 0.5);
            const bool covered = std::any_of(rects.begin(), rects.end(), [&](const QRectF& rect) {
                return Geometry::contains(Geometry::grown(rect, 1), centre);
            });
            if (!covered)
                return false;
        }
    }
    return true;
}

std::vector<QRectF> boundsOf(const std::vector<Piece>& pieces, bool front)
{
    std::vector<QRectF> bounds;
    for (const Piece& piece : pieces) {
        if (piece.front == front)
            bounds.push_back(piece.bounds());
    }
    return bounds;
}

} // namespace

TEST(OverlayEffectsRandom, ReproducesItsSequenceToTheLastBit)
{
    Random random(0);
    // The state differs from the seed right after construction, so even seed 0 does not start from
    // an all-zero state.
    EXPECT_EQ(random.state(), 0x9E3779B97F4A7C15ULL);

    // The doubles are compared exactly. Seventeen significant digits identify a double, so a
    // change in the last bit of the conversion fails here.
    EXPECT_EQ(random.next(), 0.17545975040345752);
    EXPECT_EQ(random.state(), 0x2CEAEE21BF46BC00ULL);
    EXPECT_EQ(random.next(), 0.6660226166951394);

    // A range is lo + next() × (hi − lo), the difference taken in floating point.
    Random ranged(7), plain(7);
    // 0.15 − 0.07 is slightly less than 0.08 as a double. Writing 0.08 here could change the last
    // bit of the result.
    EXPECT_EQ(ranged.next(0.07, 0.15), 0.07 + plain.next() * 0.07999999999999999);
}

TEST(OverlayEffectsRandom, PickOfOneElementAdvancesTheState)
{
    Random random(42), reference(42);
    const std::array<int, 1> single = {9};

    // A choice among one still uses up a draw. Skipping it would shift every later draw and so
    // move the pieces that follow.
    EXPECT_EQ(random.pick(single), 9);
    reference.next();
    EXPECT_EQ(random.state(), reference.state());
}

TEST(OverlayEffects, SeedComesFromTheRoundedCanvasSizeAndTheEffect)
{
    struct Case
    {
        QSizeF size;
        OverlayEffect effect;
        quint64 seed;
    };
    // With both sides counted as 0, nothing but the effect's own term is left, which for confetti
    // is 1 × 83492791. Negative, infinite, undefined and huge sides all end up there.
    const quint64 confetti = 83492791;
    // Sizes are rounded before they are multiplied, so 1599.5 × 999.5 shares its seed with 1600 ×
    // 1000. The effect enters as a factor: 0 for none, 1 for confetti, 4 for streamers.
    const Case cases[] = {
        {{1600, 1000}, OverlayEffect::Confetti, 133258991599ULL},
        {{1599.5, 999.5}, OverlayEffect::Confetti, 133258991599ULL},
        {{1600, 1000}, OverlayEffect::None, (1600 * 73856093ULL) ^ (1000 * 19349663ULL)},
        {{1600, 1000},
         OverlayEffect::Streamers,
         (1600 * 73856093ULL) ^ (1000 * 19349663ULL) ^ (4 * 83492791ULL)},
        // Sides that are no number of units count as 0 instead of being cast.
        {{qQNaN(), 0}, OverlayEffect::Confetti, confetti},
        {{infinity, -infinity}, OverlayEffect::Confetti, confetti},
        {{-30, 1e30}, OverlayEffect::Confetti, confetti},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size.width()) + " x " + std::to_string(c.size.height()));
        EXPECT_EQ(OverlayEffects::seed(c.size, c.effect), c.seed);
    }
}

TEST(OverlayEffects, FirstConfettiPieceIsAnchoredWhereTheGeneratorSays)
{
    // The test repeats the first two draws of the confetti code, x over the width and then y over
    // the height. A draw inserted before them, or a swapped order, breaks the match.
    Random random(OverlayEffects::seed(canvas, OverlayEffect::Confetti));
    const double x = random.next(0, 1600);
    const double y = random.next(0, 1000);

    EXPECT_EQ(x, 397.20871650447833);
    EXPECT_EQ(y, 404.82922945399793);
    // Far from the content the piece stays behind at full size, centred on its anchor.
    const std::vector<Piece> pieces =
        OverlayEffects::pieces(OverlayEffect::Confetti, canvas, QRectF(1500, 900, 10, 10));
    // Fatal, because the first element is read next.
    ASSERT_FALSE(pieces.empty());
    EXPECT_FALSE(pieces[0].front);
    // The centre is computed from the path's bounds, so a tiny tolerance absorbs rounding that the
    // raw draws above do not have.
    EXPECT_NEAR(Geometry::midX(pieces[0].bounds()), x, 1e-9);
    EXPECT_NEAR(Geometry::midY(pieces[0].bounds()), y, 1e-9);
}

TEST(OverlayEffects, OnlyConfettiAndStreamersHavePieces)
{
    struct Case
    {
        OverlayEffect effect;
        QSizeF size;
        std::size_t count;
    };
    // The counts are fixed per effect and do not depend on the canvas, as long as both sides are
    // above zero. Sparkles and bokeh are painted without a piece list, so 0 is right for them.
    const Case cases[] = {
        {OverlayEffect::Confetti, canvas, 140},    {OverlayEffect::Streamers, canvas, 18},
        {OverlayEffect::None, canvas, 0},          {OverlayEffect::Sparkles, canvas, 0},
        {OverlayEffect::Bokeh, canvas, 0},         {OverlayEffect::Confetti, {0, 1000}, 0},
        {OverlayEffect::Streamers, {1600, -1}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.effect).toStdString());
        // Without content nothing is anchored near it, so nothing is dropped.
        EXPECT_EQ(OverlayEffects::pieces(c.effect, c.size, Geometry::null()).size(), c.count);
    }
}

TEST(OverlayEffects, PiecesAreTheSameForTheSameCanvasAndStyledByKind)
{
    for (const OverlayEffect effect : {OverlayEffect::Confetti, OverlayEffect::Streamers}) {
        SCOPED_TRACE(rawValue(effect).toStdString());

        // Both calls start from the same seed, so path, colour and layer must agree piece by piece
        // and in the same order.
        const std::vector<Piece> first = OverlayEffects::pieces(effect, canvas, content);
        const std::vector<Piece> second = OverlayEffects::pieces(effect, canvas, content);

        ASSERT_EQ(first.size(), second.size());
        for (std::size_t i = 0; i < first.size(); ++i) {
            EXPECT_EQ(first[i].path, second[i].path);
            EXPECT_EQ(first[i].color, second[i].color);
            EXPECT_EQ(first[i].front, second[i].front);
            // QColor stores channels as 16-bit integers, so 0.95 does not come back exactly.
            EXPECT_NEAR(first[i].color.alphaF(), 0.95, 1e-4);
            // Confetti is filled; streamers are stroked 0.0055 × 1600 wide at full size.
            const double fullWidth = effect == OverlayEffect::Confetti ? 0 : 8.8;
            // Front pieces are left out of the width check because they may have been scaled down
            // to stay within the depth limit, and their stroke with them.
            if (!first[i].front) {
                EXPECT_DOUBLE_EQ(first[i].lineWidth, fullWidth);
            }
        }
    }
}

TEST(OverlayEffects, FrontPiecesLieAlongTheContentBorderAndReachInNoDeeperThanTheLimit)
{
    const double limit = OverlayEffects::maxFrontDepth(canvas);
    EXPECT_EQ(limit, 48);
    for (const OverlayEffect effect : {OverlayEffect::Confetti, OverlayEffect::Streamers}) {
        SCOPED_TRACE(rawValue(effect).toStdString());

        const std::vector<Piece> pieces = OverlayEffects::pieces(effect, canvas, content);

        const std::vector<QRectF> front = boundsOf(pieces, true);
        EXPECT_FALSE(front.empty());
        EXPECT_FALSE(boundsOf(pieces, false).empty());
        for (const QRectF& bounds : front) {
            // This pair of checks encloses the front pieces: the first keeps them from covering
            // the content, the second keeps them from lying far away from its border.
            EXPECT_LE(OverlayEffects::depth(bounds, content), limit);
            EXPECT_TRUE(Geometry::intersects(bounds, Geometry::grown(content, limit)));
        }
    }
}

TEST(OverlayEffects, FrontPieceThatStaysTooDeepAtEveryScaleIsDropped)
{
    // Found by search: one anchor lies so close to the inner edge of the band that even at 1/128 its
    // piece reaches deeper than the limit.
    const QSizeF size(776, 700);
    // The content spans the middle 60 % of the width, and together with this canvas size it
    // produces the rare anchor. A change to the seed, the draws or the limit needs a new search.
    const QRectF around(155.2, 100, 465.6, 500);

    // The same canvas without content keeps all 140 pieces, so the one missing here is lost to the
    // content and not to the canvas.
    EXPECT_EQ(OverlayEffects::pieces(OverlayEffect::Confetti, size, around).size(), 139u);
    EXPECT_EQ(OverlayEffects::pieces(OverlayEffect::Confetti, size, Geometry::null()).size(), 140u);
}

TEST(OverlayEffects, DepthIsTheSmallestOverlapAlongEitherAxis)
{
    struct Case
    {
        QRectF a;
        double depth;
    };
    const QRectF b(100, 100, 200, 100);
    // The depth is the smallest of four distances, from each edge of one rectangle to the opposite
    // edge of the other, and at least 0. For (90, 120, 30, 30) these are 120 − 100 = 20 and 300 −
    // 90 = 210 across, 150 − 100 = 50 and 200 − 120 = 80 down, so 20.
    const Case cases[] = {
        {{0, 0, 50, 50}, 0},       // apart
        {{50, 100, 50, 50}, 0},    // touching
        {{90, 120, 30, 30}, 20},   // across the left edge
        {{150, 180, 100, 40}, 20}, // across the bottom edge
        {{150, 120, 100, 60}, 80}, // inside: 80 from its bottom to b's top, and from its top to b's bottom
        {{0, 0, 1000, 1000}, 200}, // covering: from its top to b's bottom
    };
    for (const Case& c : cases)
        EXPECT_EQ(OverlayEffects::depth(c.a, b), c.depth) << c.a.x() << ", " << c.a.y();
}

TEST(OverlayEffects, BehindAndFrontPassesSplitThePieces)
{
    const QSizeF size(400, 250);
    const QRectF around(100, 60, 200, 130);
    for (const OverlayEffect effect : {OverlayEffect::Confetti, OverlayEffect::Streamers}) {
        SCOPED_TRACE(rawValue(effect).toStdString());
        // draw() is given the same effect, size and content, so this list describes the pieces it
        // paints.
        const std::vector<Piece> pieces = OverlayEffects::pieces(effect, size, around);

        const QImage behind = drawPass(effect, size, around, Pass::Behind);
        const QImage front = drawPass(effect, size, around, Pass::Front);

        EXPECT_FALSE(isBlank(behind));
        EXPECT_FALSE(isBlank(front));
        // Each pass is held to its own half of the list; a piece painted in the wrong pass shows
        // up outside these bounds.
        EXPECT_TRUE(paintsOnlyWithin(behind, boundsOf(pieces, false)));
        EXPECT_TRUE(paintsOnlyWithin(front, boundsOf(pieces, true)));
        RenderedImages::keepIfFailed(behind, "effect-behind-" + rawValue(effect));
        RenderedImages::keepIfFailed(front, "effect-front-" + rawValue(effect));
    }
}

TEST(OverlayEffects, SparklesAndBokehDrawOnlyBehindAndIgnoreTheContent)
{
    const QSizeF size(400, 250);
    for (const OverlayEffect effect : {OverlayEffect::Sparkles, OverlayEffect::Bokeh}) {
        SCOPED_TRACE(rawValue(effect).toStdString());

        const QImage behind = drawPass(effect, size, QRectF(100, 60, 200, 130), Pass::Behind);
        // Moving and shrinking the content must not change a single pixel, since these two effects
        // do not look at it.
        const QImage elsewhere = drawPass(effect, size, QRectF(0, 0, 10, 10), Pass::Behind);
        const QImage front = drawPass(effect, size, QRectF(100, 60, 200, 130), Pass::Front);

        EXPECT_FALSE(isBlank(behind));
        EXPECT_EQ(behind, elsewhere);
        EXPECT_TRUE(isBlank(front));
    }
}

TEST(OverlayEffects, NoneAndEmptyCanvasesDrawNothing)
{
    for (const Pass pass : {Pass::Behind, Pass::Front})
        EXPECT_TRUE(isBlank(drawPass(OverlayEffect::None, {400, 250}, QRectF(100, 60, 200, 130), pass)));
    for (const OverlayEffect effect : allCases<OverlayEffect>()) {
        // The bitmap is 50 × 50 although the effect is told its canvas has no width, so anything
        // painted by mistake would have room to show.
        const std::optional<QImage> image =
            ImageCompositor::renderOffscreen({50, 50}, 1, [&](QPainter& painter) {
                OverlayEffects::draw(effect, {0, 50}, QRectF(10, 10, 20, 20), Pass::Behind, painter);
            });
        // Checked first, so that a failed render cannot pass for a blank one.
        ASSERT_TRUE(image);
        EXPECT_TRUE(isBlank(*image)) << rawValue(effect).toStdString();
    }
}

TEST(OverlayEffects, EveryEffectMatchesItsGoldenImage)
{
    const QSizeF size(400, 250);
    const QRectF around(100, 60, 200, 130);
    for (const OverlayEffect effect : allCases<OverlayEffect>()) {
        SCOPED_TRACE(rawValue(effect).toStdString());

        // The order gives the picture its depth: backdrop, pieces behind, a grey rectangle in
        // place of the content, then front pieces. The rectangle hides whatever the first pass
        // painted beneath it.
        const std::optional<QImage> image = ImageCompositor::renderOffscreen(size, 1, [&](QPainter& painter) {
            painter.fillRect(QRectF(QPointF(0, 0), size), QColor(0x30, 0x34, 0x40));
            OverlayEffects::draw(effect, size, around, Pass::Behind, painter);
            painter.fillRect(around, QColor(0x90, 0x98, 0xA8));
            OverlayEffects::draw(effect, size, around, Pass::Front, painter);
        });

        ASSERT_TRUE(image);
        EXPECT_TRUE(RenderedImages::matchesGolden(*image, "effect-" + rawValue(effect)));
    }
}
