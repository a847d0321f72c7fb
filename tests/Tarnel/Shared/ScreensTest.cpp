/*
 * Moves the pointer far off and expects the primary screen as fallback.
 */
#include "Tarnel/Shared/Screens.h"

#include <QCursor>
#include <QGuiApplication>
#include <gtest/gtest.h>

TEST(Screens, PointerOutsideEveryScreenGivesThePrimaryScreen)
{
    QCursor::setPos(-10000, -10000);
    EXPECT_EQ(Screens::underMouse(), QGuiApplication::primaryScreen());
}
