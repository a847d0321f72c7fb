// The shifted digits of the test display's keyboard (Xvfb's US layout).
#include "Tarnel/Platform/X11ShiftedKeys.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

TEST(X11ShiftedKeys, DigitsTypeTheirKeyboardsShiftedSymbols)
{
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");

    EXPECT_EQ(X11ShiftedKeys::shiftedKeyName(Qt::Key_1), "exclam");
    EXPECT_EQ(X11ShiftedKeys::shiftedKeyName(Qt::Key_2), "at");
    EXPECT_EQ(X11ShiftedKeys::shiftedKeyName(Qt::Key_0), "parenright");
}
