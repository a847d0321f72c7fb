#include "LibraryService.h"

#include "Tarnel/Storage/FileService.h"
#include "Tarnel/Storage/Screenshot.h"
#include "Tarnel/Storage/ScreenshotStore.h"

namespace {

constexpr double thumbnailWidth = 480;

ScreenshotContext& mainContext()
{
    return ScreenshotStore::shared().mainContext();
}

} // namespace

Screenshot* LibraryService::add(const QImage& image)
{
    const QString path = FileService::shared().save(image);
    const QByteArray thumbnail = FileService::makeThumbnail(image, thumbnailWidth).value_or(QByteArray());
    const QSizeF size = image.deviceIndependentSize();
    auto* screenshot = new Screenshot(path, thumbnail, qint64(size.width()), qint64(size.height()));
    mainContext().insert(screenshot);
    mainContext().save();
    return screenshot;
}
