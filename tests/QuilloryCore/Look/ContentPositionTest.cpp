/*
 * Pins the order, raw values and titles of the content positions, where leading and trailing are
 * shown as Left and Right.
 */
#include "QuilloryCore/Look/ContentPosition.h"

#include "Support/RawEnumCases.h"

TEST(ContentPosition, CasesInOrderWithRawValuesAndTitles)
{
    expectCasesInOrder<ContentPosition>({
        {ContentPosition::Center, "center", "Center"},
        {ContentPosition::Top, "top", "Top"},
        {ContentPosition::Bottom, "bottom", "Bottom"},
        {ContentPosition::Leading, "leading", "Left"},
        {ContentPosition::Trailing, "trailing", "Right"},
    });
}
