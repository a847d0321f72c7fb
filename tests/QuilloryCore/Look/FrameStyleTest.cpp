/*
 * Checks the frame styles as an enum of named cases: their order, raw strings and titles, the
 * strict parsing of raw strings, and which styles let the corner radius act.
 */
#include "QuilloryCore/Look/FrameStyle.h"

#include "Support/RawEnumCases.h"

TEST(FrameStyle, CasesInOrderWithRawValuesAndTitles)
{
    expectCasesInOrder<FrameStyle>({
        {FrameStyle::None, "none", "None"},
        {FrameStyle::MacLight, "macLight", "Window"},
        {FrameStyle::MacDark, "macDark", "Window Dark"},
        {FrameStyle::BrowserLight, "browserLight", "Browser"},
        {FrameStyle::BrowserDark, "browserDark", "Browser Dark"},
        {FrameStyle::IphoneBlack, "iphoneBlack", "Phone"},
        {FrameStyle::IphoneSilver, "iphoneSilver", "Phone Silver"},
        {FrameStyle::Ipad, "ipad", "Tablet"},
        {FrameStyle::Macbook, "macbook", "Laptop"},
        {FrameStyle::Stack, "stack", "Stack"},
    });
}

TEST(FrameStyle, FromRawValueAcceptsExactlyACaseName)
{
    // Parsing is case-sensitive and trims nothing, so "iPad" fails against "ipad" and " stack"
    // against "stack".
    for (const char* text : {"Stack", "", " stack", "stack ", "STACK", "iPad"})
        EXPECT_EQ(fromRawValue<FrameStyle>(QString::fromLatin1(text)), std::nullopt) << text;
    EXPECT_EQ(fromRawValue<FrameStyle>(u"stack"), FrameStyle::Stack);
}

TEST(FrameStyle, OnlyFramesWithoutCornersOfTheirOwnUseTheCornerRadius)
{
    // Walks every case, so a new style is expected to ignore the radius until it is named here.
    for (FrameStyle frame : allCases<FrameStyle>()) {
        const bool expected = frame == FrameStyle::None || frame == FrameStyle::Stack;
        EXPECT_EQ(usesCornerRadius(frame), expected) << rawValue(frame).toStdString();
    }
}
