/*
 * Checks the symbol names given for three shifted digit keys when no display can be asked.
 */
#include "Tarnel/Platform/X11ShiftedKeys.h"

#include <gtest/gtest.h>

TEST(X11ShiftedKeys, WithoutADisplayTheUsLayoutStandsIn)
{
    EXPECT_EQ(X11ShiftedKeys::shiftedKeyName(Qt::Key_1), "exclam");
    EXPECT_EQ(X11ShiftedKeys::shiftedKeyName(Qt::Key_2), "at");
    EXPECT_EQ(X11ShiftedKeys::shiftedKeyName(Qt::Key_9), "parenleft");
}
