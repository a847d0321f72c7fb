/*
 * Checks that the overlay effects keep their order, raw strings and titles, so reordering or
 * renaming one fails this test.
 */
#include "QuilloryCore/Look/OverlayEffect.h"

#include "Support/RawEnumCases.h"

TEST(OverlayEffect, CasesInOrderWithRawValuesAndTitles)
{
    expectCasesInOrder<OverlayEffect>({
        {OverlayEffect::None, "none", "None"},
        {OverlayEffect::Confetti, "confetti", "Confetti"},
        {OverlayEffect::Sparkles, "sparkles", "Sparkles"},
        {OverlayEffect::Bokeh, "bokeh", "Bokeh"},
        {OverlayEffect::Streamers, "streamers", "Streamers"},
    });
}
