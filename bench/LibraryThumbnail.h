#pragma once

// A stored thumbnail of the library's size, 480 × 360 JPEG, for benchmarks over generated libraries:
// a screenshot-like picture with some noise, 75 to 80 KB (more than most real ones). Needs an
// application object for its fonts.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

namespace LibraryThumbnail {

inline QByteArray bytes(int variant)
{
    QImage image(480, 360, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(variant * 40 % 360, 60, 235));
    QPainter painter(&image);
    QRandomGenerator random{quint32(variant)};
    for (int line = 0; line < 40; ++line) {
        painter.setPen(QColor::fromRgb(random.bounded(256), random.bounded(256), random.bounded(256)));
        painter.drawText(QPoint(10 + random.bounded(40), 12 + line * 9),
                         QStringLiteral("Quillory library thumbnail line %1 with some text").arg(line));
    }
    for (int i = 0; i < 3000; ++i)
        image.setPixel(random.bounded(480), random.bounded(360), random.generate());
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes;
}

} // namespace LibraryThumbnail
