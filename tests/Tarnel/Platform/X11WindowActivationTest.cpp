/*
 * Sends key events with chosen time stamps to a widget and checks which time counts as the newest
 * input. The activation object gets no direct call for a press, so it must exist before the events
 * are sent; the outside time is read through a callback, so changing the variable is enough.
 */
#include "Tarnel/Platform/X11WindowActivation.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

void sendInput(QWidget& widget, QEvent::Type type, quint32 time)
{
    QKeyEvent event(type, Qt::Key_A, Qt::NoModifier);
    event.setTimestamp(time);
    QApplication::sendEvent(&widget, &event);
}

} // namespace

// The display's clock is 32 bits of milliseconds and wraps around: the newest time may be the smaller
// number.
TEST(X11WindowActivation, NewestInputIsTheLaterOfOwnPressesAndOutsideInput)
{
    X11WindowActivation activation;
    QWidget widget;
    quint32 outside = 0;
    activation.setOutsideInputTime([&] { return outside; });

    sendInput(widget, QEvent::KeyPress, 1000);
    EXPECT_EQ(activation.newestInputTime(), 1000u);
    sendInput(widget, QEvent::KeyRelease, 1200);
    EXPECT_EQ(activation.newestInputTime(), 1000u) << "a release is no new input";
    outside = 1500;
    EXPECT_EQ(activation.newestInputTime(), 1500u);
    outside = 900;
    EXPECT_EQ(activation.newestInputTime(), 1000u);

    outside = 0;
    // Steps of less than half the 32-bit range keep each time later than the one before.
    for (const quint32 later : {0x70000000u, 0xe0000000u, 0xfffffff0u})
        sendInput(widget, QEvent::KeyPress, later);
    // Zero stands for no outside input: as a time it would be 16 ms later than 0xfffffff0 and
    // would win.
    EXPECT_EQ(activation.newestInputTime(), 0xfffffff0u);
    outside = 0x20;
    // Across the wrap, 0x20 is 0x30 = 48 ms later than 0xfffffff0.
    EXPECT_EQ(activation.newestInputTime(), 0x20u);
    sendInput(widget, QEvent::KeyPress, 500);
    outside = 0xffffff00;
    // 0xffffff00 lies 256 ms before the wrap and 500 after it, so the larger number is 756 ms
    // older.
    EXPECT_EQ(activation.newestInputTime(), 500u);
}
