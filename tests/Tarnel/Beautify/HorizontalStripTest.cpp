/*
 * Checks the size, scrolling and edge arrows of a strip that is wider than the space it gets. Ten
 * fixed-size buttons make the content 680 pixels wide in a strip of 200, so up to 480 pixels lie
 * beyond the edge. Tests send wheel, key and mouse events and then read the horizontal scroll bar
 * or where a button lies in the viewport. The window has to be shown and active for keyboard focus
 * to move.
 */
#include "Tarnel/Beautify/HorizontalStrip.h"

#include "Tarnel/Beautify/StripScrollButton.h"

#include <QApplication>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

// A strip of ten 60 × 40 buttons in a window 200 pixels wide, active so that it takes the keyboard.
struct Strip
{
    QWidget window;
    // A child of the window, which deletes it; the window is therefore declared first.
    HorizontalStrip* strip = new HorizontalStrip(8, QMargins(4, 2, 4, 2), &window);
    std::vector<QPushButton*> buttons;

    Strip()
    {
        for (int i = 0; i < 10; ++i) {
            auto* button = new QPushButton(QString::number(i));
            button->setFixedSize(60, 40);
            strip->addWidget(button);
            buttons.push_back(button);
        }
        strip->setGeometry(0, 0, 200, strip->sizeHint().height());
        window.resize(200, 100);
        window.show();
        QApplication::setActiveWindow(&window);
    }

    int scrolled() const { return strip->horizontalScrollBar()->value(); }
    QRect visibleRectOf(QWidget* button) const
    {
        // In viewport coordinates, so it can be compared directly with the viewport's own
        // rectangle.
        return QRect(button->mapTo(strip->viewport(), QPoint()), button->size());
    }
};

void sendVerticalWheel(QWidget* target, int angle)
{
    // Only the vertical angle is set. An angle of 120 is one notch of a common wheel, and a
    // negative one scrolls down.
    QWheelEvent event(QPointF(5, 5), target->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, angle),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

} // namespace

TEST(HorizontalStrip, IsAsHighAsItsItemsAndWideAsAllOfThem)
{
    Strip strip;

    EXPECT_EQ(strip.strip->sizeHint(), QSize(4 + 10 * 60 + 9 * 8 + 4, 2 + 40 + 2));
    // The minimum width of 0 lets the strip be squeezed and scroll, while the height stays at 2 +
    // 40 + 2.
    EXPECT_EQ(strip.strip->minimumSizeHint(), QSize(0, 44));
    EXPECT_EQ(strip.buttons[0]->geometry().topLeft(), QPoint(4, 2));
    EXPECT_EQ(strip.buttons[1]->geometry().topLeft(), QPoint(72, 2));
}

TEST(HorizontalStrip, VerticalWheelScrollsSideways)
{
    Strip strip;

    sendVerticalWheel(strip.strip->viewport(), -120);
    const int afterDown = strip.scrolled();
    sendVerticalWheel(strip.strip->viewport(), 120);

    EXPECT_GT(afterDown, 0);
    EXPECT_EQ(strip.scrolled(), 0);
}

TEST(HorizontalStrip, ItemTakingFocusIsScrolledIntoView)
{
    Strip strip;
    strip.buttons[2]->setFocus(Qt::TabFocusReason);

    // Seven Tabs lead from button 2 to button 9, each sent to the widget that has the focus at
    // that moment.
    for (int i = 2; i < 9; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);

    ASSERT_EQ(QApplication::focusWidget(), strip.buttons[9]);
    EXPECT_GT(strip.scrolled(), 0);
    EXPECT_TRUE(strip.strip->viewport()->rect().contains(strip.visibleRectOf(strip.buttons[9])));
}

TEST(HorizontalStrip, ArrowsShowAtTheEdgesBeyondWhichItemsLieAndScrollThere)
{
    Strip strip;
    StripScrollButton& back = strip.strip->backButton();
    StripScrollButton& forward = strip.strip->forwardButton();
    EXPECT_FALSE(back.isVisible());
    ASSERT_TRUE(forward.isVisible());
    // QRect::right() is the last pixel inside, so this puts a gap of 2 pixels between the arrow
    // and the strip's edge.
    EXPECT_EQ(forward.geometry().right(), strip.strip->width() - 1 - 2);
    EXPECT_EQ(forward.geometry().center().y(), strip.strip->rect().center().y());

    QTest::mouseClick(&forward, Qt::LeftButton);
    // One click moves by the strip's width less one item, 140 pixels, so an item cut off at the
    // edge comes into view whole.
    EXPECT_EQ(strip.scrolled(), 200 - 60);
    EXPECT_TRUE(back.isVisible());
    // Ends because the arrow hides at the far end: 140, 280, 420, then 480, where the last step is
    // cut short.
    while (forward.isVisible())
        QTest::mouseClick(&forward, Qt::LeftButton);
    EXPECT_EQ(strip.scrolled(), strip.strip->horizontalScrollBar()->maximum());
    EXPECT_TRUE(strip.strip->viewport()->rect().contains(strip.visibleRectOf(strip.buttons[9])));

    QTest::mouseClick(&back, Qt::LeftButton);
    EXPECT_TRUE(forward.isVisible());
    // At its full width nothing lies beyond either edge, so both arrows go.
    strip.strip->setGeometry(0, 0, strip.strip->sizeHint().width(), strip.strip->height());
    EXPECT_FALSE(back.isVisible());
    EXPECT_FALSE(forward.isVisible());
}
