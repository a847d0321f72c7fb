#pragma once

// A screenshot-like picture of a 5K screen, drawn the same way on every run: flat interface colours,
// lines of text and one photographic region, so that it compresses as real screenshots do. make()
// needs an application object for its fonts; shared() starts an offscreen one when none runs.

#include "BenchApplication.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <algorithm>
#include <cmath>

namespace ScreenshotLikeImage {

inline void drawText(QPainter& painter, QRandomGenerator& random)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(28);
    painter.setFont(font);
    for (int line = 0; line < 60; ++line) {
        QString text;
        for (int word = 0; word < 14; ++word) {
            for (int letter = 2 + random.bounded(8); letter > 0; --letter)
                text += QChar(u'a' + random.bounded(26));
            text += QLatin1Char(' ');
        }
        painter.setPen(line % 7 == 0 ? QColor(20, 90, 200) : QColor(30, 30, 30));
        painter.drawText(1000, 170 + line * 40, text);
        if (line < 50)
            painter.drawText(40, 120 + line * 50, text.left(30));
    }
}

// Smooth shapes with grain, like a photograph shown in a window.
inline void drawPhotograph(QImage& image, const QRect& area, QRandomGenerator& random)
{
    for (int y = 0; y < area.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(area.y() + y)) + area.x();
        for (int x = 0; x < area.width(); ++x) {
            const double shade =
                0.5 + 0.25 * std::sin(x * 0.011 + y * 0.007) + 0.2 * std::sin(x * 0.031 - y * 0.023);
            const int grain = random.bounded(17) - 8;
            row[x] = qRgb(std::clamp(int(shade * 200) + grain + y / 20, 0, 255),
                          std::clamp(int(shade * 160) + grain + x / 30, 0, 255),
                          std::clamp(int(shade * 120) + grain + 40, 0, 255));
        }
    }
}

// 5120 × 2880 pixels.
inline QImage make()
{
    QRandomGenerator random(7);
    QImage shot(5120, 2880, QImage::Format_RGB32);
    shot.fill(QColor(236, 236, 240));
    {
        QPainter painter(&shot);
        painter.fillRect(0, 0, 5120, 60, QColor(40, 44, 52));
        painter.fillRect(0, 60, 900, 2820, QColor(248, 248, 250));
        painter.fillRect(950, 120, 2600, 1500, Qt::white);
        drawText(painter, random);
    }
    drawPhotograph(shot, QRect(3700, 300, 1300, 1000), random);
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

} // namespace ScreenshotLikeImage
