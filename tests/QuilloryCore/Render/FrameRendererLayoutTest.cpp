/*
 * Checks the geometry of framing a shot: the unit that scales frame parts, the layout for each
 * style, and the cover fit that places the shot in a screen. A layout gives the full size, the
 * screen inside it, the screen's corner radius and the rectangle the shot is drawn into, which may
 * reach past the screen.
 */
#include "QuilloryCore/Render/FrameRendererLayout.h"

#include "Support/NearGeometry.h"

#include <gtest/gtest.h>

using FrameRenderer::Layout;

namespace {

// Each trace ends with its block, so a failure in one rectangle is not reported under another
// field's name.
void expectNear(const Layout& actual, const Layout& expected)
{
    {
        SCOPED_TRACE("size");
        expectNear(actual.size, expected.size);
    }
    {
        SCOPED_TRACE("screen");
        expectNear(actual.screen, expected.screen);
    }
    EXPECT_NEAR(actual.screenRadius, expected.screenRadius, geometryTolerance);
    {
        SCOPED_TRACE("shotRect");
        expectNear(actual.shotRect, expected.shotRect);
    }
}

} // namespace

TEST(FrameRendererLayout, UnitFollowsTheLongerSideWithinItsBounds)
{
    struct Case
    {
        QSizeF shot;
        double unit;
    };
    // The unit is the longer side over 1400, held between 0.45 and 3: 300 / 1400 is about 0.21 and
    // becomes 0.45, 6000 / 1400 about 4.29 and becomes 3.
    for (const Case& c : {Case{{1400, 900}, 1}, Case{{1000, 1000}, 1000.0 / 1400}, Case{{300, 200}, 0.45},
                          Case{{6000, 3000}, 3}}) {
        EXPECT_DOUBLE_EQ(FrameRenderer::unit(c.shot), c.unit) << c.shot.width() << " x " << c.shot.height();
    }
}

TEST(FrameRendererLayout, EveryStyleFramesTheShotAsTheTableGivesIt)
{
    struct Case
    {
        const char* name;
        QSizeF shot;
        FrameStyle style;
        double cornerRadius;
        Layout layout;
    };
    const QRectF bare(0, 0, 1400, 900);
    const QRectF belowTitleBar(0, 30, 1400, 900);
    const QRectF belowToolbar(0, 46, 1400, 900);
    const QRectF belowCards(0, 63, 1400, 900);
    // The phone screen's long side is 19.5/9 of the short one, 900 × 19.5 / 9 = 1950, with a
    // margin of 0.052 × 900 = 46.8 on every side.
    const QRectF landscapePhone(46.8, 46.8, 1950, 900);
    const QRectF portraitPhone(46.8, 46.8, 900, 1950);
    const QRectF squarePhone(52, 52, 1000, 2166.6666666666665);
    // The tablet ratio is 1.43: 1000 / 1.43 = 699.3, and the margin is 0.06 of the short side,
    // 41.96.
    const QRectF squareTablet(41.95804195804196, 41.95804195804196, 1000, 699.3006993006993);
    const QRectF portraitTablet(48, 48, 800, 1144);
    // The laptop screen is 1400 / 1.54 = 909.09 high. The shot grows by 909.09 / 900 to a width of
    // 1414.14, so about 7.07 is cut off at each side.
    const QRectF laptop(148.9361702127659, 44.680851063829785, 1400, 909.0909090909091);
    // The None and Stack rows take over the corner radius, while the light window and laptop rows
    // pass 12 and still get a screen radius of 0.
    const Case cases[] = {
        {"none", {1400, 900}, FrameStyle::None, 12, {{1400, 900}, bare, 12, bare}},
        {"window", {1400, 900}, FrameStyle::MacLight, 12, {{1400, 930}, belowTitleBar, 0, belowTitleBar}},
        {"dark window", {1400, 900}, FrameStyle::MacDark, 0, {{1400, 930}, belowTitleBar, 0, belowTitleBar}},
        {"browser", {1400, 900}, FrameStyle::BrowserLight, 0, {{1400, 946}, belowToolbar, 0, belowToolbar}},
        {"dark browser",
         {1400, 900},
         FrameStyle::BrowserDark,
         0,
         {{1400, 946}, belowToolbar, 0, belowToolbar}},
        {"stack", {1400, 900}, FrameStyle::Stack, 12, {{1400, 963}, belowCards, 12, belowCards}},
        {"stack rounds by 10 units at least",
         {1400, 900},
         FrameStyle::Stack,
         4,
         {{1400, 963}, belowCards, 10, belowCards}},
        // The shot fills the screen's width and is centred; its top and bottom fall outside.
        {"landscape phone",
         {1400, 900},
         FrameStyle::IphoneBlack,
         0,
         {{2043.6, 993.6}, landscapePhone, 126, {46.8, -129.9857142857142, 1950, 1253.5714285714284}}},
        {"portrait phone",
         {900, 1400},
         FrameStyle::IphoneSilver,
         0,
         {{993.6, 2043.6}, portraitPhone, 126, {-129.9857142857142, 46.8, 1253.5714285714284, 1950}}},
        {"square phone is portrait, top-aligned",
         {1000, 1000},
         FrameStyle::IphoneBlack,
         0,
         {{1104, 2270.6666666666665},
          squarePhone,
          140,
          {-531.3333333333333, 52, 2166.6666666666665, 2166.6666666666665}}},
        // The lower 300.7 units of the shot are cut off by the screen.
        {"square tablet is landscape, top-aligned",
         {1000, 1000},
         FrameStyle::Ipad,
         0,
         {{1083.9160839160838, 783.2167832167833},
          squareTablet,
          21.67832167832168,
          {41.95804195804196, 41.95804195804196, 1000, 1000}}},
        {"portrait tablet",
         {800, 1200},
         FrameStyle::Ipad,
         0,
         {{896, 1240}, portraitTablet, 24.8, {48, 48, 800, 1200}}},
        {"laptop",
         {1400, 900},
         FrameStyle::Macbook,
         12,
         {{1697.8723404255318, 1062.4951644100581},
          laptop,
          0,
          {141.86546314205873, 44.680851063829785, 1414.1414141414143, 909.0909090909091}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectNear(FrameRenderer::layout(c.shot, c.style, c.cornerRadius), c.layout);
    }
}

TEST(FrameRendererLayout, SquareShotIsAPortraitPhoneButALandscapeTablet)
{
    const QSizeF square(1000, 1000);

    const QRectF phone = FrameRenderer::layout(square, FrameStyle::IphoneBlack, 0).screen;
    const QRectF tablet = FrameRenderer::layout(square, FrameStyle::Ipad, 0).screen;

    EXPECT_GT(phone.height(), phone.width());
    EXPECT_LT(tablet.height(), tablet.width());
}

TEST(FrameRendererLayout, CoverFillsTheTargetKeepingTheAspect)
{
    const QRectF target(10, 20, 100, 100);

    // The larger of the two scales wins: for 200 by 100 that is max(0.5, 1) = 1, and the spare 100
    // of width is split, 10 - 50 = -40.
    expectNear(FrameRenderer::cover({200, 100}, target, false), QRectF(-40, 20, 200, 100));
    expectNear(FrameRenderer::cover({100, 200}, target, false), QRectF(10, -30, 100, 200));
    // The last argument aligns to the top: the extra height hangs below instead of being split.
    expectNear(FrameRenderer::cover({100, 200}, target, true), QRectF(10, 20, 100, 200));
    // A side that is zero, negative or NaN has no usable aspect, so the target itself comes back.
    for (const QSizeF& degenerate : {QSizeF(0, 100), QSizeF(100, -1), QSizeF(qQNaN(), 100)})
        expectNear(FrameRenderer::cover(degenerate, target, true), target);
}

TEST(FrameRendererLayout, EqualityIsExact)
{
    const Layout layout = FrameRenderer::layout({1400, 900}, FrameStyle::IphoneBlack, 0);
    Layout nudged = layout;
    // QRectF's own == is fuzzy and would miss this change, so Layout has to compare the numbers
    // themselves.
    nudged.shotRect.setHeight(nudged.shotRect.height() + 1e-12);

    EXPECT_EQ(layout, FrameRenderer::layout({1400, 900}, FrameStyle::IphoneBlack, 0));
    EXPECT_FALSE(layout == nudged);
}
