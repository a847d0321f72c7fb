/*
 * Pins the crop aspects' order, raw values and titles, and their ratios as exact doubles, with no
 * ratio for Free.
 */
#include "QuilloryCore/Look/CropAspect.h"

#include "Support/RawEnumCases.h"

TEST(CropAspect, CasesInOrderWithRawValuesAndTitles)
{
    expectCasesInOrder<CropAspect>({
        {CropAspect::Free, "free", "Free"},
        {CropAspect::Square, "square", "1:1"},
        {CropAspect::FourFive, "fourFive", "4:5"},
        {CropAspect::SixteenNine, "sixteenNine", "16:9"},
        {CropAspect::NineSixteen, "nineSixteen", "9:16"},
    });
    // Raw values are matched with their case: "square" is known, "Square" gives nothing.
    EXPECT_EQ(fromRawValue<CropAspect>(u"Square"), std::nullopt);
}

TEST(CropAspect, RatiosAreTheNearestDoubles)
{
    EXPECT_EQ(ratio(CropAspect::Free), std::nullopt);
    EXPECT_EQ(ratio(CropAspect::Square), 1.0);
    EXPECT_EQ(ratio(CropAspect::FourFive), 0.8);
    EXPECT_EQ(ratio(CropAspect::SixteenNine), 1.7777777777777777);
    EXPECT_EQ(ratio(CropAspect::NineSixteen), 0.5625);
}
