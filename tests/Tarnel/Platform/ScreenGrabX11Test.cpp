// Proves the real-display harness: a window shown on the X server can be read back from the screen.
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

TEST(ScreenGrab, ShownWindowAppearsOnScreenWithItsColour)
{
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    QWidget window;
    window.setWindowFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    window.setAutoFillBackground(true);
    window.setPalette(QPalette(QColor(200, 30, 60)));
    window.setGeometry(100, 120, 80, 60);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QColor seen;
    for (int attempt = 0; attempt < 50 && seen != QColor(200, 30, 60); ++attempt) {
        QTest::qWait(20);
        const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0, 140, 150, 1, 1).toImage();
        seen = screen.pixelColor(0, 0);
    }
    EXPECT_EQ(seen, QColor(200, 30, 60));
}
