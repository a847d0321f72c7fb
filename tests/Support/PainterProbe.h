#pragma once

// Probes for drawing routines: small transparent images to read coverage from, and checks that a
// routine leaves a painter as it found it, or does not touch it at all.

#include <functional>
#include <tuple>

#include <QImage>
#include <QPainter>
#include <QString>
#include <gtest/gtest.h>

using DrawRoutine = std::function<void(QPainter&)>;

inline QImage transparentImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// The image after the routine drew into it with the renderer's painter settings.
inline QImage drawn(const DrawRoutine& draw, int width = 100, int height = 100)
{
    QImage image = transparentImage(width, height);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    draw(painter);
    painter.end();
    return image;
}

inline int alphaAt(const QImage& image, int x, int y)
{
    return image.pixelColor(x, y).alpha();
}

// Draws with a painter set to unusual values everywhere and compares every part of its state
// afterwards.
inline ::testing::AssertionResult keepsPainterState(const DrawRoutine& draw)
{
    QImage image = transparentImage(100, 100);
    QPainter painter(&image);
    painter.translate(3, 4);
    painter.rotate(5);
    painter.setPen(QPen(Qt::green, 7, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(QBrush(Qt::blue, Qt::Dense4Pattern));
    painter.setOpacity(0.7);
    painter.setClipRect(QRectF(1, 1, 90, 90));
    QFont font = painter.font();
    font.setPixelSize(9);
    painter.setFont(font);
    painter.setCompositionMode(QPainter::CompositionMode_Multiply);
    painter.setRenderHint(QPainter::Antialiasing, false);

    const auto state = [&painter] {
        return std::make_tuple(painter.transform(), painter.pen(), painter.brush(), painter.opacity(),
                               painter.hasClipping(), painter.clipBoundingRect(), painter.font(),
                               painter.compositionMode(), int(painter.renderHints()));
    };
    const auto before = state();
    draw(painter);
    if (state() != before)
        return ::testing::AssertionFailure() << "the painter's state changed";
    return ::testing::AssertionSuccess();
}

// True when the routine called anything on the painter: every QPainter call on a painter that is not
// active warns.
inline bool touchesPainter(const DrawRoutine& draw)
{
    static int warnings;
    warnings = 0;
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString&) { ++warnings; });
    QPainter idle;
    draw(idle);
    qInstallMessageHandler(previous);
    return warnings > 0;
}
