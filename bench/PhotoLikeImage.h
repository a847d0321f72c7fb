#pragma once

// A desktop whose wallpaper is a photograph, on a 5K screen, drawn the same way on every run: grainy
// smooth shapes over the whole screen, with a bar and a window of text over them. Photographs
// compress far worse than interface colours, so this is the hard case for a PNG encoder.
// `QUILLORY_BENCH_PICTURE` names a picture file to use instead (such as a real desktop).

#include "ScreenshotLikeImage.h"

namespace PhotoLikeImage {

// 5120 × 2880 pixels.
inline QImage make()
{
    const QString file = qEnvironmentVariable("QUILLORY_BENCH_PICTURE");
    if (!file.isEmpty())
        return QImage(file).convertToFormat(QImage::Format_RGB32);
    QRandomGenerator random(11);
    QImage shot(5120, 2880, QImage::Format_RGB32);
    ScreenshotLikeImage::drawPhotograph(shot, shot.rect(), random);
    QPainter painter(&shot);
    painter.fillRect(0, 0, 5120, 60, QColor(40, 44, 52));
    painter.fillRect(950, 120, 2600, 1500, Qt::white);
    ScreenshotLikeImage::drawText(painter, random);
    return shot;
}

// The picture made once, for benchmarks that have no application of their own.
inline const QImage& shared()
{
    static const QImage image = [] {
        BenchApplication::ensure<QGuiApplication>();
        return make();
    }();
    return image;
}

} // namespace PhotoLikeImage
