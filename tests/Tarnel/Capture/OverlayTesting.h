#pragma once

// For the overlay views: a generated frozen screen, pointer events at fractional positions, and
// pixel probes that write the image beside the test log when they fail, so a person can look.

#include <cmath>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

namespace OverlayTesting {

// Light everywhere, and every pixel tells where it lies, so that a shifted drawing shows.
inline QImage backdrop(const QSize& size = QSize(480, 320))
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(128 + x % 128, 128 + y % 128, 200));
    return image;
}

// `color` with `amount` of `over` laid over it.
inline QColor blended(const QColor& color, const QColor& over, double amount)
{
    const auto mix = [&](int a, int b) { return int(std::lround(a + (b - a) * amount)); };
    return QColor(mix(color.red(), over.red()), mix(color.green(), over.green()),
                  mix(color.blue(), over.blue()));
}

inline QColor dimmed(const QColor& color, double amount)
{
    return blended(color, Qt::black, amount);
}

inline void sendMouse(QWidget& view, QEvent::Type type, const QPointF& position, Qt::MouseButton button,
                      Qt::MouseButtons buttons)
{
    QMouseEvent event(type, position, view.mapToGlobal(position), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&view, &event);
}

inline void press(QWidget& view, const QPointF& position)
{
    sendMouse(view, QEvent::MouseButtonPress, position, Qt::LeftButton, Qt::LeftButton);
}

inline void moveTo(QWidget& view, const QPointF& position, Qt::MouseButtons buttons = Qt::NoButton)
{
    sendMouse(view, QEvent::MouseMove, position, Qt::NoButton, buttons);
}

inline void release(QWidget& view, const QPointF& position)
{
    sendMouse(view, QEvent::MouseButtonRelease, position, Qt::LeftButton, Qt::NoButton);
}

inline void drag(QWidget& view, const QPointF& from, const QPointF& to)
{
    press(view, from);
    moveTo(view, to, Qt::LeftButton);
    release(view, to);
}

inline void enter(QWidget& view, const QPointF& position)
{
    QEnterEvent event(position, position, view.mapToGlobal(position));
    QApplication::sendEvent(&view, &event);
}

inline void leave(QWidget& view)
{
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(&view, &event);
}

// What a shown window holds once its pending repaints are done. Views repaint only the areas they
// ask for, so anything they forget stays stale here while a full grab() of the view is fresh.
inline QImage shownAfterRepaints(QWidget& view)
{
    QApplication::processEvents();
    return view.screen()->grabWindow(view.winId()).toImage();
}

// Writes the image into the working folder under the running test's name and says where.
inline std::string keepForInspection(const QImage& image, const QString& what)
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString path = QDir::current().absoluteFilePath(
        QStringLiteral("%1.%2-%3.png").arg(test->test_suite_name(), test->name(), what).replace(u'/', u'_'));
    image.save(path);
    return " (image written to " + path.toStdString() + ")";
}

inline std::string describe(const QColor& color)
{
    return QStringLiteral("(%1, %2, %3)").arg(color.red()).arg(color.green()).arg(color.blue()).toStdString();
}

inline bool near(const QColor& a, const QColor& b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

inline ::testing::AssertionResult pixelIs(const QImage& image, const QPoint& at, const QColor& expected,
                                          int tolerance = 1)
{
    const QColor actual = image.pixelColor(at);
    if (near(actual, expected, tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "pixel (" << at.x() << ", " << at.y() << ") is " << describe(actual) << ", expected "
           << describe(expected) << keepForInspection(image, QStringLiteral("probe"));
}

// Whether every channel is at most `ceiling`: covered by something dark.
inline ::testing::AssertionResult darkness(const QImage& image, const QPoint& at, bool dark, int ceiling)
{
    const QColor actual = image.pixelColor(at);
    if ((std::max({actual.red(), actual.green(), actual.blue()}) <= ceiling) == dark)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "pixel (" << at.x() << ", " << at.y() << ") is " << describe(actual) << ", expected "
           << (dark ? "dark" : "not dark") << keepForInspection(image, QStringLiteral("probe"));
}

inline ::testing::AssertionResult pixelIsDark(const QImage& image, const QPoint& at, int ceiling = 80)
{
    return darkness(image, at, true, ceiling);
}

inline ::testing::AssertionResult pixelIsNotDark(const QImage& image, const QPoint& at, int ceiling = 80)
{
    return darkness(image, at, false, ceiling);
}

inline int differingPixels(const QImage& a, const QImage& b, const QRect& area, int tolerance = 1)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += !near(a.pixelColor(x, y), b.pixelColor(x, y), tolerance);
    return count;
}

inline ::testing::AssertionResult sameInside(const QImage& actual, const QImage& expected, const QRect& area)
{
    const int differing = differingPixels(actual, expected, area);
    if (differing == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << differing << " pixels differ" << keepForInspection(actual, QStringLiteral("actual"))
           << keepForInspection(expected, QStringLiteral("expected"));
}

} // namespace OverlayTesting
