#pragma once

// A screenshot-like picture over the whole screen, as a desktop full of windows would show, above
// every other window. Needs an application object on the display.

#include "BenchDisplay.h"
#include "BenchHome.h"
#include "ScreenshotLikeImage.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <QWindow>

class PictureWindow : public QWidget
{
public:
    PictureWindow()
        : QWidget(nullptr, Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint),
          m_picture(ScreenshotLikeImage::make().scaled(QGuiApplication::primaryScreen()->geometry().size(),
                                                       Qt::IgnoreAspectRatio, Qt::SmoothTransformation))
    {
        setGeometry(QGuiApplication::primaryScreen()->geometry());
    }

    // Shows it, or raises it over windows shown since, and waits until the X server has it.
    void showOnTop()
    {
        show();
        raise();
        for (QDeadlineTimer exposed(5000); !exposed.hasExpired() && !windowHandle()->isExposed();)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Long enough for the picture to reach the X server.
        for (QDeadlineTimer painted(500); !painted.hasExpired();)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(rect(), m_picture); }

private:
    QImage m_picture;
};

// For each display size of BenchDisplay: a fresh home, the application on that display and the
// picture shown on top, then `benchmarks`.
inline int runOnEachSizeOverThePicture(char** argv,
                                       const std::function<int(const QByteArray& display, const QSize& size,
                                                               PictureWindow& picture)>& benchmarks)
{
    return BenchDisplay::runOnEachSize([&](const QByteArray& display, const QSize& size) {
        const BenchHome home;
        home.use();
        qputenv("DISPLAY", display);
        qputenv("QT_QPA_PLATFORM", "xcb");
        int applicationArgc = 1;
        QApplication application(applicationArgc, argv);
        PictureWindow picture;
        picture.showOnTop();
        return benchmarks(display, size, picture);
    });
}
