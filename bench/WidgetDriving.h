#pragma once

// Driving the real widgets as a user would, for benchmarks on a display of their own: running the
// event loop for a while or until something holds, and pointer presses, moves and releases sent
// to a widget, one move per frame. The loop deletes what was handed to deleteLater(), as the
// application's own loop does; processEvents() alone never would outside exec().

#include <QApplication>
#include <QDeadlineTimer>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace WidgetDriving {

constexpr int frameMs = 16;
constexpr int waitLimitMs = 60000;

inline void runOnce()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

inline void runFor(int milliseconds)
{
    for (QDeadlineTimer deadline(milliseconds); !deadline.hasExpired();)
        runOnce();
}

// False when `done` still fails after waitLimitMs.
inline bool runUntil(const std::function<bool()>& done)
{
    for (QDeadlineTimer deadline(waitLimitMs); !done();) {
        if (deadline.hasExpired())
            return false;
        runOnce();
    }
    return true;
}

// Calls step(i) for i = 0 … count − 1, one per frame, with the event loop running in between.
inline void atFrames(int count, const std::function<void(int)>& step)
{
    int next = 0;
    QTimer frames;
    frames.setTimerType(Qt::PreciseTimer);
    frames.setInterval(frameMs);
    QObject::connect(&frames, &QTimer::timeout, [&] {
        if (next < count)
            step(next++);
    });
    frames.start();
    runUntil([&] { return next >= count; });
}

inline void mouse(QWidget& widget, QEvent::Type type, QPointF at)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, widget.mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

// A press, one move per frame along the path, a release.
inline void drag(QWidget& widget, const std::function<QPointF(double along)>& path, int points = 60)
{
    mouse(widget, QEvent::MouseButtonPress, path(0));
    atFrames(points, [&](int i) { mouse(widget, QEvent::MouseMove, path(double(i + 1) / points)); });
    mouse(widget, QEvent::MouseButtonRelease, path(1));
}

} // namespace WidgetDriving
