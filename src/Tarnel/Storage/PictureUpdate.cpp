/*
 * Derives a record's thumbnail and size from a picture first and stores them in a separate step.
 */
#include "PictureUpdate.h"

#include "Tarnel/Storage/FileService.h"
#include "Tarnel/Storage/Screenshot.h"

namespace {

constexpr double thumbnailWidth = 480;

} // namespace

PictureUpdate PictureUpdate::of(const QImage& picture)
{
    // At a device pixel ratio of 2, 301 pixels are 150.5 points, kept as 150.
    const QSizeF size = picture.deviceIndependentSize();
    return {FileService::makeThumbnail(picture, thumbnailWidth), qint64(size.width()), qint64(size.height())};
}

void PictureUpdate::applyTo(Screenshot& screenshot) const
{
    if (thumbnail)
        screenshot.setThumbnailData(*thumbnail);
    screenshot.setOriginalWidth(width);
    screenshot.setOriginalHeight(height);
}
