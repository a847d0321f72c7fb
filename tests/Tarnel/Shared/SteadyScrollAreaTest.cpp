/*
 * Grows and shrinks the content of a shown scroll area and checks that the viewport stays equally
 * wide whether or not the vertical bar shows.
 */
#include "Tarnel/Shared/SteadyScrollArea.h"

#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

TEST(SteadyScrollArea, TheContentKeepsItsWidthWhenTheBarComesAndGoes)
{
    SteadyScrollArea area;
    auto* content = new QWidget;
    content->setMinimumHeight(100);
    // The area takes ownership of the content.
    area.setWidget(content);
    area.resize(200, 300);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    const int fitting = area.viewport()->width();
    EXPECT_FALSE(area.verticalScrollBar()->isVisible());

    content->setMinimumHeight(600);
    // The layout follows later through events, so the bar has to be waited for.
    QTRY_VERIFY(area.verticalScrollBar()->isVisible());
    const int scrolling = area.viewport()->width();
    content->setMinimumHeight(100);
    QTRY_VERIFY(!area.verticalScrollBar()->isVisible());

    // Room for the bar is kept free even while it is hidden.
    EXPECT_LT(fitting, 200);
    EXPECT_EQ(scrolling, fitting);
    EXPECT_EQ(area.viewport()->width(), fitting);
    // The content sized while the bar showed is sized again to the room left.
    QTRY_COMPARE(content->width(), fitting);
    EXPECT_EQ(area.horizontalScrollBar()->isVisible(), false);
}
