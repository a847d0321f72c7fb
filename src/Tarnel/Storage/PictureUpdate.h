#pragma once

// What a record learns from the picture its file now holds, after a save, a revert or a repair:
// the thumbnail and the size in points, truncated. The old thumbnail stays when no new one could be
// made.

#include <QByteArray>
#include <QImage>
#include <optional>

class Screenshot;

struct PictureUpdate
{
    std::optional<QByteArray> thumbnail;
    qint64 width = 0;
    qint64 height = 0;

    // On any thread.
    static PictureUpdate of(const QImage& picture);
    // On the GUI thread.
    void applyTo(Screenshot& screenshot) const;
};
