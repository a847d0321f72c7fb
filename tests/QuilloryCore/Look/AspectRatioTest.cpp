/*
 * Pins the order, raw values, titles, numeric ratios and subtitles of the aspect ratios. The first
 * test hands its table to the shared enum helper, and the second walks its own table through value
 * and subtitle.
 */
#include "QuilloryCore/Look/AspectRatio.h"

#include "Support/RawEnumCases.h"

TEST(AspectRatio, CasesInOrderWithRawValuesAndTitles)
{
    expectCasesInOrder<AspectRatio>({
        {AspectRatio::Auto, "auto", "Auto"},
        {AspectRatio::Square, "square", "1:1"},
        {AspectRatio::FourFive, "fourFive", "4:5"},
        {AspectRatio::NineSixteen, "nineSixteen", "9:16"},
        {AspectRatio::SixteenNine, "sixteenNine", "16:9"},
        {AspectRatio::OpenGraph, "openGraph", "1.91:1"},
        {AspectRatio::FourThree, "fourThree", "4:3"},
        {AspectRatio::ThreeTwo, "threeTwo", "3:2"},
    });
}

TEST(AspectRatio, ValuesAreTheNearestDoublesAndSubtitlesAsShown)
{
    struct Case
    {
        AspectRatio ratio;
        // Auto has no ratio of its own, so its value is empty rather than zero.
        std::optional<double> value;
        const char* subtitle;
    };
    const Case cases[] = {
        {AspectRatio::Auto, std::nullopt, "Fit"},
        {AspectRatio::Square, 1.0, "Square"},
        {AspectRatio::FourFive, 0.8, "Instagram"},
        {AspectRatio::NineSixteen, 0.5625, "Stories"},
        {AspectRatio::SixteenNine, 1.7777777777777777, "X \u00B7 YouTube"},
        {AspectRatio::OpenGraph, 1.91, "LinkedIn"},
        {AspectRatio::FourThree, 1.3333333333333333, "Slides"},
        {AspectRatio::ThreeTwo, 1.5, "Dribbble"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.ratio).toStdString());
        // Doubles are compared without tolerance, so the literals carry enough digits to name one
        // exact double.
        EXPECT_EQ(value(c.ratio), c.value);
        // toStdString gives UTF-8, so the middle dot in the table has to reach the program as
        // UTF-8 too.
        EXPECT_EQ(subtitle(c.ratio).toStdString(), c.subtitle);
    }
    EXPECT_EQ(value(AspectRatio::SixteenNine), 16.0 / 9.0);
}
