/*
 * Checks that a background behaves as a tagged value: a kind plus the payload belonging to it. The
 * first test compares pairs built by the factories and expects equality to look at the whole
 * payload, not at preset ids. The second reads the kind and payload back through the accessors and
 * expects null from an accessor of another kind. Both take their presets from the constants below
 * and their pictures from one helper.
 */
#include "QuilloryCore/Look/BeautifyBackground.h"

#include <gtest/gtest.h>

namespace {

// Makes a new image object with the same blue pixels at each call, so two calls give pictures that
// look alike but are distinct objects.
std::shared_ptr<const QImage> picture()
{
    QImage image(4, 4, QImage::Format_RGBA8888_Premultiplied);
    image.fill(Qt::blue);
    return std::make_shared<const QImage>(image);
}

// The presets made inside the tests reuse these ids with one part altered, to prove that an id
// alone doesn't make two backgrounds equal.
const GradientPreset sunset("sunset", {RGB(0xFF8800), RGB(0x8800FF)}, 135);
const MeshPreset aurora("aurora", RGB(0x101020), {MeshPreset::Blob(0.2, 0.3, 0.5, RGB(0x00FF88))});

} // namespace

TEST(BeautifyBackground, EqualWhenTheCaseAndTheWholePayloadAreEqual)
{
    const auto shared = picture();
    struct Case
    {
        const char* name;
        BeautifyBackground a, b;
        bool equal;
    };
    // Pictures are equal by identity: the shared pointer matches itself, while two calls of
    // picture() differ despite identical pixels. Solids that differ by one in the lowest byte,
    // 0x99 against 0x98, are unequal. A default-made background equals none(), yet a solid with a
    // default colour doesn't, because the kind counts as well.
    const Case cases[] = {
        {"same solid", BeautifyBackground::solid(RGB(0x336699)), BeautifyBackground::solid(RGB(0x336699)),
         true},
        {"other solid", BeautifyBackground::solid(RGB(0x336699)), BeautifyBackground::solid(RGB(0x336698)),
         false},
        {"same gradient", BeautifyBackground::gradient(sunset), BeautifyBackground::gradient(sunset), true},
        {"gradient with same id, other stops", BeautifyBackground::gradient(sunset),
         BeautifyBackground::gradient(GradientPreset("sunset", {RGB(0xFF8800)}, 135)), false},
        {"gradient with same id, other angle", BeautifyBackground::gradient(sunset),
         BeautifyBackground::gradient(GradientPreset("sunset", sunset.stops(), 90)), false},
        {"same mesh", BeautifyBackground::mesh(aurora), BeautifyBackground::mesh(aurora), true},
        {"mesh with same id, other blob", BeautifyBackground::mesh(aurora),
         BeautifyBackground::mesh(
             MeshPreset("aurora", aurora.base(), {MeshPreset::Blob(0.2, 0.3, 0.6, RGB(0x00FF88))})),
         false},
        {"same picture object", BeautifyBackground::image(shared), BeautifyBackground::image(shared), true},
        {"pictures with identical pixels", BeautifyBackground::image(picture()),
         BeautifyBackground::image(picture()), false},
        {"none", BeautifyBackground::none(), BeautifyBackground(), true},
        {"blurred", BeautifyBackground::blurred(), BeautifyBackground::blurred(), true},
        {"none and blurred", BeautifyBackground::none(), BeautifyBackground::blurred(), false},
        {"black solid and none", BeautifyBackground::solid(RGB()), BeautifyBackground::none(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.a == c.b, c.equal) << c.name;
}

TEST(BeautifyBackground, AccessorsGiveOnlyTheirOwnCasesPayload)
{
    const auto shared = picture();
    const BeautifyBackground solid = BeautifyBackground::solid(RGB(0x336699));
    const BeautifyBackground gradient = BeautifyBackground::gradient(sunset);
    const BeautifyBackground mesh = BeautifyBackground::mesh(aurora);
    const BeautifyBackground image = BeautifyBackground::image(shared);

    EXPECT_EQ(solid.kind(), BeautifyBackground::Kind::Solid);
    // The payload accessors return something that can be null, so the kind is checked before the
    // value is read through it.
    EXPECT_EQ(*solid.solidColor(), RGB(0x336699));
    EXPECT_EQ(gradient.kind(), BeautifyBackground::Kind::Gradient);
    EXPECT_EQ(*gradient.gradientPreset(), sunset);
    EXPECT_EQ(mesh.kind(), BeautifyBackground::Kind::Mesh);
    EXPECT_EQ(*mesh.meshPreset(), aurora);
    EXPECT_EQ(image.kind(), BeautifyBackground::Kind::Image);
    // Compares pointers: the background hands back the very image it was given, not a copy of it.
    EXPECT_EQ(image.picture(), shared);
    EXPECT_EQ(BeautifyBackground().kind(), BeautifyBackground::Kind::None);
    EXPECT_EQ(BeautifyBackground::blurred().kind(), BeautifyBackground::Kind::Blurred);

    // Asking for a payload of another kind is allowed and gives null, so callers can test the
    // result instead of the kind.
    EXPECT_EQ(solid.gradientPreset(), nullptr);
    EXPECT_EQ(gradient.meshPreset(), nullptr);
    EXPECT_EQ(mesh.solidColor(), nullptr);
    EXPECT_EQ(solid.picture(), nullptr);
}
