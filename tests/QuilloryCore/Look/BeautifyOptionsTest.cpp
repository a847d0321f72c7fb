/*
 * Checks how a look stores its crop and quarter turns and how it reports them. The crop is kept in
 * fractions of the unturned shot, effectiveCrop clips it to the shot, and cropInView turns the
 * clipped crop into what the viewer sees. setCropInView goes the other way: it turns a view crop
 * back, rounds it and stores it, or stores nothing. The remaining tests cover equality and
 * isIdentity, which look at stored values and not at their effect.
 */
#include "QuilloryCore/Look/BeautifyOptions.h"

#include "QuilloryCore/Geometry.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

std::string describe(const std::optional<QRectF>& r)
{
    if (!r)
        return "nothing";
    // std::to_string prints six decimals, so two crops that differ by rounding noise look the same
    // in a failure message.
    return std::to_string(r->x()) + ", " + std::to_string(r->y()) + ", " + std::to_string(r->width()) + ", " +
           std::to_string(r->height());
}

// QRectF's own == is fuzzy, so crops are compared through Geometry::equal, which takes empty
// optionals as well.
void expectCrop(const std::optional<QRectF>& actual, const std::optional<QRectF>& expected)
{
    EXPECT_TRUE(Geometry::equal(actual, expected))
        << "got " << describe(actual) << ", expected " << describe(expected);
}

BeautifyOptions withCrop(std::optional<QRectF> crop, qint64 turns = 0)
{
    BeautifyOptions look;
    look.crop = crop;
    look.rotationQuarterTurns = turns;
    return look;
}

} // namespace

TEST(BeautifyOptions, DefaultLookIsIdentityAndEveryFieldBreaksIt)
{
    EXPECT_TRUE(BeautifyOptions().isIdentity());
    EXPECT_FALSE(BeautifyOptions().transformsShot());

    // The last two changes have no visible effect, a crop of the whole shot and four quarter
    // turns, but still break identity because the stored fields differ from the defaults.
    const std::pair<const char*, std::function<void(BeautifyOptions&)>> changes[] = {
        {"background", [](BeautifyOptions& o) { o.background = BeautifyBackground::blurred(); }},
        {"frame", [](BeautifyOptions& o) { o.frame = FrameStyle::Stack; }},
        {"padding", [](BeautifyOptions& o) { o.padding = 0.1; }},
        {"cornerRadius", [](BeautifyOptions& o) { o.cornerRadius = 1; }},
        {"shadow", [](BeautifyOptions& o) { o.shadow = 0.5; }},
        {"aspect", [](BeautifyOptions& o) { o.aspect = AspectRatio::Square; }},
        {"position", [](BeautifyOptions& o) { o.position = ContentPosition::Top; }},
        {"effect", [](BeautifyOptions& o) { o.effect = OverlayEffect::Bokeh; }},
        {"crop", [](BeautifyOptions& o) { o.crop = QRectF(0, 0, 1, 1); }},
        {"rotationQuarterTurns", [](BeautifyOptions& o) { o.rotationQuarterTurns = 4; }},
    };
    for (const auto& [field, change] : changes) {
        // A fresh look for each change keeps an earlier change from hiding a field that isIdentity
        // ignores.
        BeautifyOptions look;
        change(look);
        EXPECT_FALSE(look.isIdentity()) << field;
    }
}

TEST(BeautifyOptions, CropsCompareExactly)
{
    EXPECT_EQ(withCrop(QRectF(0.1, 0.2, 0.3, 0.4)), withCrop(QRectF(0.1, 0.2, 0.3, 0.4)));
    // Doubles near 0.4 lie about 5.6e-17 apart, so adding 1e-15 gives a different number, though
    // one that a fuzzy comparison would call equal.
    EXPECT_NE(withCrop(QRectF(0.1, 0.2, 0.3, 0.4)), withCrop(QRectF(0.1, 0.2, 0.3, 0.4 + 1e-15)));
    // An empty rectangle is still a stored crop and must not be taken for no crop.
    EXPECT_NE(withCrop(QRectF(0, 0, 0, 0)), withCrop(std::nullopt));
}

TEST(BeautifyOptions, QuarterTurnsAreReadModuloFourButStoredAsGiven)
{
    struct Case
    {
        qint64 turns;
        int normalized;
    };
    // Negative turns wrap upwards: -1 reads as 3. In C++ -1 % 4 is -1, so a bare remainder would
    // not give this.
    const Case cases[] = {{0, 0}, {1, 1}, {3, 3}, {4, 0}, {5, 1}, {-1, 3}, {-2, 2}, {-4, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.turns);
        const BeautifyOptions look = withCrop(std::nullopt, c.turns);
        EXPECT_EQ(look.normalizedQuarterTurns(), c.normalized);
        EXPECT_EQ(look.transformsShot(), c.normalized != 0);
        // Four turns leave the shot as it is, so transformsShot is false, yet the stored 4 keeps
        // the look from being the identity.
        EXPECT_EQ(look.isIdentity(), c.turns == 0);
    }
}

TEST(BeautifyOptions, EffectiveCropIsTheCropClippedToTheShot)
{
    struct Case
    {
        std::optional<QRectF> crop;
        std::optional<QRectF> effective;
    };
    // Clipping keeps the part inside the unit square: from 0.5 with size 0.8 the crop would end at
    // 1.3, so 0.5 is left. A negative size is put in standard form first: 0.75 with -0.5 becomes
    // 0.25 with 0.5. A crop that covers the whole shot, misses it, merely touches its edge, has no
    // width or holds NaN counts as no crop.
    const Case cases[] = {
        {std::nullopt, std::nullopt},
        {QRectF(0.25, 0.375, 0.5, 0.25), QRectF(0.25, 0.375, 0.5, 0.25)},
        {QRectF(0.5, 0.5, 0.8, 0.8), QRectF(0.5, 0.5, 0.5, 0.5)},
        {QRectF(0.75, 0.75, -0.5, -0.5), QRectF(0.25, 0.25, 0.5, 0.5)},
        {QRectF(0, 0, 1, 1), std::nullopt},
        {QRectF(-1, -1, 3, 3), std::nullopt},
        {QRectF(1.5, 0, 0.5, 1), std::nullopt},
        {QRectF(1, 0, 0.5, 1), std::nullopt},
        {QRectF(0.2, 0.2, 0, 0.5), std::nullopt},
        {QRectF(std::nan(""), 0, 0.5, 0.5), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(describe(c.crop));
        const BeautifyOptions look = withCrop(c.crop);
        expectCrop(look.effectiveCrop(), c.effective);
        // With no turns set, an effective crop is the one thing left that can transform the shot.
        EXPECT_EQ(look.transformsShot(), c.effective.has_value());
    }
}

TEST(BeautifyOptions, SetCropInViewRoundsAndStoresOnlyRealCrops)
{
    struct Case
    {
        qint64 turns;
        std::optional<QRectF> viewCrop;
        std::optional<QRectF> stored;
    };
    // Values are rounded to four decimals: 0.00004 becomes 0, which leaves the whole shot and so
    // no crop, while 0.00005 becomes 0.0001. A crop reaching past the edge is stored unclipped.
    // With one turn, the stored x is the view's y and the stored y is 1 - 0.25 - 0.25 = 0.5.
    const Case cases[] = {
        {0, QRectF(0.2, 0.3, 0.5, 0.4), QRectF(0.2, 0.3, 0.5, 0.4)},
        {0, QRectF(0.00004, 0, 1, 1), std::nullopt},
        {0, QRectF(0.00005, 0, 0.5, 0.5), QRectF(0.0001, 0, 0.5, 0.5)},
        {0, QRectF(0.5, 0.5, 0.8, 0.8), QRectF(0.5, 0.5, 0.8, 0.8)},
        {0, QRectF(1.5, 1.5, 0.2, 0.2), std::nullopt},
        {0, QRectF(0.2, 0.2, 0, 0.3), std::nullopt},
        {0, QRectF(0.2, 0.2, 0.00004, 0.3), std::nullopt},
        {0, std::nullopt, std::nullopt},
        {1, QRectF(0.25, 0.25, 0.25, 0.25), QRectF(0.25, 0.5, 0.25, 0.25)},
        {-1, QRectF(0.5, 0.5, 0.25, 0.125), QRectF(0.375, 0.5, 0.125, 0.25)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(describe(c.viewCrop) + " turned " + std::to_string(c.turns));
        // The look starts with another crop, so an expected empty result proves that the old one
        // was cleared.
        BeautifyOptions look = withCrop(QRectF(0.1, 0.1, 0.1, 0.1), c.turns);
        look.setCropInView(c.viewCrop);
        expectCrop(look.crop, c.stored);
    }
}

TEST(BeautifyOptions, CropInViewIsTheEffectiveCropTurned)
{
    struct Case
    {
        qint64 turns;
        std::optional<QRectF> crop;
        QRectF inView;
    };
    // With two turns the crop is first clipped to (0.5, 0.5, 0.5, 0.5), then x becomes 1 - 0.5 -
    // 0.5 = 0. Without an effective crop the view shows the full unit rectangle, whatever the
    // turns.
    const Case cases[] = {
        {1, QRectF(0.25, 0.5, 0.25, 0.25), QRectF(0.25, 0.25, 0.25, 0.25)},
        {-1, QRectF(0.25, 0.5, 0.125, 0.25), QRectF(0.5, 0.625, 0.25, 0.125)},
        {2, QRectF(0.5, 0.5, 0.8, 0.8), QRectF(0, 0, 0.5, 0.5)},
        {0, QRectF(0, 0, 1, 1), QRectF(0, 0, 1, 1)},
        {3, std::nullopt, QRectF(0, 0, 1, 1)},
        {-1, std::nullopt, QRectF(0, 0, 1, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(describe(c.crop) + " turned " + std::to_string(c.turns));
        expectCrop(withCrop(c.crop, c.turns).cropInView(), c.inView);
    }
    // Clipping and turning carry floating-point noise; storing the view crop back rounds it away.
    EXPECT_EQ(withCrop(QRectF(0.1, 0.2, 0.3, 0.4), 1).cropInView().x(), 1 - 0.6000000000000001);
}

TEST(BeautifyOptions, StoringTheCropInViewGivesBackTheStoredCropExactly)
{
    // These crops lie inside the shot and have at most four decimals, so neither clipping nor
    // rounding can alter them and an exact return is possible.
    const QRectF crops[] = {QRectF(0.1, 0.2, 0.3, 0.4), QRectF(0.25, 0.5, 0.25, 0.25),
                            QRectF(0.3333, 0.1234, 0.5, 0.6543)};
    for (const QRectF& crop : crops) {
        // From -5 to 5 covers the four rotations in both directions and goes past a full turn.
        for (qint64 turns = -5; turns <= 5; ++turns) {
            SCOPED_TRACE(describe(crop) + " turned " + std::to_string(turns));
            BeautifyOptions look = withCrop(crop, turns);
            look.setCropInView(look.cropInView());
            expectCrop(look.crop, crop);
        }
    }
}
