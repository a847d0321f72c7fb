/*
 * Pins the built-in catalogues of solids, gradients, meshes and templates, together with lookup by
 * id and two ready-made looks. Order is part of what is checked, because the template table picks
 * its backgrounds by position in the gradient and mesh lists. Gradients and meshes are checked by
 * id and shape, with one entry of each compared in full. Templates are compared as complete looks.
 */
#include "QuilloryCore/Look/BeautifyPresets.h"

#include <gtest/gtest.h>

namespace {

// Works for any preset type with an id(), and turns the ids into std::string so that a failed
// comparison prints readable text.
template <typename Preset> std::vector<std::string> idsOf(const std::vector<Preset>& catalogue)
{
    std::vector<std::string> ids;
    for (const Preset& preset : catalogue)
        ids.push_back(preset.id().toStdString());
    return ids;
}

} // namespace

TEST(BeautifyPresets, SolidsAreTheTwelveColoursInOrder)
{
    const std::vector<RGB> expected{
        RGB(0xFFFFFF), RGB(0xF5F5F7), RGB(0xE5E7EB), RGB(0xF4EFE6), RGB(0x1D1D1F), RGB(0x000000),
        RGB(0x0A84FF), RGB(0x5E5CE6), RGB(0xBF5AF2), RGB(0xFF375F), RGB(0xFF9F0A), RGB(0x30D158),
    };
    EXPECT_EQ(BeautifyPresets::solids(), expected);
    // The three-number constructor takes fractions, so 0xFF must come out as exactly 1 and not
    // merely close to it.
    EXPECT_EQ(BeautifyPresets::solids()[0], RGB(1, 1, 1));
    EXPECT_EQ(BeautifyPresets::solids()[5], RGB(0, 0, 0));
}

TEST(BeautifyPresets, GradientsAreListedWithTheirAnglesAndStopCounts)
{
    struct Row
    {
        const char* id;
        std::size_t stops;
        double angle;
    };
    // Moving a row shifts the positions that the template test relies on, such as 0 for plum, 7
    // for sherbet and 12 for linear.
    const Row rows[] = {
        {"plum", 2, 135},   {"warm-flame", 2, 45}, {"night-fade", 2, 0},   {"sunny-morning", 2, 120},
        {"azure", 2, 120},  {"malibu", 2, 90},     {"sublime", 2, 90},     {"sherbet", 3, 120},
        {"lagoon", 3, 125}, {"dusk", 3, 160},      {"moonlit", 3, 145},    {"stripe", 3, 135},
        {"linear", 3, 160}, {"mojito", 2, 135},    {"rose-petal", 3, 135}, {"graphite", 2, 180},
        {"orchid", 3, 135}, {"citrus", 3, 150},    {"glacier", 3, 170},    {"ember", 3, 150},
        {"fern", 3, 140},   {"candy", 3, 110},     {"sand", 3, 160},       {"abyss", 2, 200},
    };
    const auto& gradients = BeautifyPresets::gradients();
    // Stops the test on a wrong count, since the loop below would otherwise read past the end of
    // rows.
    ASSERT_EQ(gradients.size(), std::size(rows));
    for (std::size_t i = 0; i < gradients.size(); ++i) {
        SCOPED_TRACE(rows[i].id);
        EXPECT_EQ(gradients[i].id().toStdString(), rows[i].id);
        EXPECT_EQ(gradients[i].stops().size(), rows[i].stops);
        EXPECT_EQ(gradients[i].angle(), rows[i].angle);
    }
    // The table holds stop counts but no colours, so this entry stands in for the colours and
    // their order.
    EXPECT_EQ(gradients[7], GradientPreset("sherbet", {RGB(0xFFE29F), RGB(0xFFA99F), RGB(0xFF719A)}, 120));
}

TEST(BeautifyPresets, MeshesHaveThreeBlobsEach)
{
    // Positions matter here too: the templates use meshes 0 to 4, from aurora to sunset.
    const std::vector<std::string> expectedIds{"aurora", "peach",   "lavender", "ocean",   "sunset",
                                               "mint",   "berry",   "fog",      "mirelle", "citrine",
                                               "tide",   "volcano", "meadow",   "nebula"};
    EXPECT_EQ(idsOf(BeautifyPresets::meshes()), expectedIds);
    for (const MeshPreset& mesh : BeautifyPresets::meshes())
        EXPECT_EQ(mesh.blobs().size(), 3u) << mesh.id().toStdString();

    using Blob = MeshPreset::Blob;
    // One mesh is spelled out in full, because the checks above see ids and blob counts but not
    // the base colour or the blobs themselves.
    const MeshPreset ocean("ocean", RGB(0x031B34),
                           {Blob(0, 0, 0.75, RGB(0x0077B6)), Blob(1, 0.6, 0.7, RGB(0x00B4D8)),
                            Blob(0.35, 1, 0.55, RGB(0x0A2463))});
    EXPECT_EQ(BeautifyPresets::meshes()[3], ocean);
}

TEST(BeautifyPresets, TemplatesAreTheThirteenLooksInOrder)
{
    struct Row
    {
        const char* id;
        const char* name;
        BeautifyBackground background;
        FrameStyle frame;
        double padding;
        double shadow;
        AspectRatio aspect;
    };
    const auto& gradients = BeautifyPresets::gradients();
    const auto& meshes = BeautifyPresets::meshes();
    // Some templates share their name with their background, but others don't: midnight uses
    // gradient 12, linear, and laptop uses gradient 5, malibu. The backgrounds come from the
    // catalogues themselves, so a changed colour there changes both sides of the comparison.
    const Row rows[] = {
        {"clean", "Clean", BeautifyBackground::solid(RGB(0xFFFFFF)), FrameStyle::None, 0.07, 0.5,
         AspectRatio::Auto},
        {"plum", "Plum", BeautifyBackground::gradient(gradients[0]), FrameStyle::None, 0.08, 0.6,
         AspectRatio::Auto},
        {"aurora", "Aurora", BeautifyBackground::mesh(meshes[0]), FrameStyle::MacDark, 0.08, 0.6,
         AspectRatio::Auto},
        {"peach", "Peach", BeautifyBackground::mesh(meshes[1]), FrameStyle::MacLight, 0.08, 0.6,
         AspectRatio::Auto},
        {"sherbet", "Sherbet", BeautifyBackground::gradient(gradients[7]), FrameStyle::BrowserLight, 0.08,
         0.6, AspectRatio::Auto},
        {"midnight", "Midnight", BeautifyBackground::gradient(gradients[12]), FrameStyle::BrowserDark, 0.08,
         0.6, AspectRatio::Auto},
        {"focus", "Focus", BeautifyBackground::blurred(), FrameStyle::None, 0.1, 0.8, AspectRatio::Auto},
        {"phone", "Phone", BeautifyBackground::mesh(meshes[2]), FrameStyle::IphoneBlack, 0.1, 0.6,
         AspectRatio::Auto},
        {"laptop", "Laptop", BeautifyBackground::gradient(gradients[5]), FrameStyle::Macbook, 0.08, 0.4,
         AspectRatio::Auto},
        {"stack", "Stack", BeautifyBackground::gradient(gradients[1]), FrameStyle::Stack, 0.08, 0.6,
         AspectRatio::Auto},
        {"tweet", "X Post", BeautifyBackground::gradient(gradients[6]), FrameStyle::MacLight, 0.08, 0.6,
         AspectRatio::SixteenNine},
        {"linkedin", "LinkedIn", BeautifyBackground::mesh(meshes[3]), FrameStyle::MacDark, 0.08, 0.6,
         AspectRatio::OpenGraph},
        {"story", "Story", BeautifyBackground::mesh(meshes[4]), FrameStyle::MacDark, 0.06, 0.6,
         AspectRatio::NineSixteen},
    };
    const auto& templates = BeautifyPresets::templates();
    // As with the gradients, a wrong count must end the test before rows is indexed.
    ASSERT_EQ(templates.size(), std::size(rows));
    for (std::size_t i = 0; i < templates.size(); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.id);
        // Starting from the default look means that the fields not set here, such as position,
        // effect, crop and turns, must still have their defaults in the templates.
        BeautifyOptions expected;
        expected.background = row.background;
        expected.frame = row.frame;
        expected.padding = row.padding;
        // The corner radius is the same in all the templates, so it has no column in the table.
        expected.cornerRadius = 0.6;
        expected.shadow = row.shadow;
        expected.aspect = row.aspect;
        EXPECT_EQ(templates[i].id().toStdString(), row.id);
        EXPECT_EQ(templates[i].name().toStdString(), row.name);
        EXPECT_EQ(templates[i].options(), expected);
    }
}

TEST(BeautifyPresets, LookupMatchesIdsExactly)
{
    const std::optional<GradientPreset> nightFade = BeautifyPresets::gradient(u"night-fade");
    // Must be an ASSERT, as the next line reads through the optional.
    ASSERT_TRUE(nightFade);
    EXPECT_EQ(nightFade->angle(), 0);
    EXPECT_EQ(BeautifyPresets::mesh(u"nebula"), BeautifyPresets::meshes()[13]);

    // Lookup neither folds case nor trims spaces, and it stays within one catalogue: midnight is
    // the id of a template, not of a gradient.
    for (const char16_t* missing : {u"Plum", u"midnight", u"", u"plum "})
        EXPECT_FALSE(BeautifyPresets::gradient(missing)) << QString::fromUtf16(missing).toStdString();
    // The same holds the other way: plum is a gradient, so the mesh lookup doesn't find it.
    EXPECT_FALSE(BeautifyPresets::mesh(u"plum"));
}

TEST(BeautifyPresets, StarterIsThePlumTemplateAndSwatchIsBlurred)
{
    // Index 1 is the plum template in the table above, so reordering the templates would change
    // the starter as well.
    EXPECT_EQ(BeautifyPresets::starter(), BeautifyPresets::templates()[1].options());
    EXPECT_FALSE(BeautifyPresets::starter().isIdentity());

    // The fields left alone here are expected at their defaults, including the shadow and the
    // frame.
    BeautifyOptions swatch;
    swatch.background = BeautifyBackground::blurred();
    swatch.padding = 0.35;
    swatch.cornerRadius = 1;
    EXPECT_EQ(BeautifyPresets::blurredSwatch(), swatch);
    EXPECT_FALSE(BeautifyPresets::blurredSwatch().isIdentity());
}
