#include "LibraryService.h"

#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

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
    // The thumbnail is made on a worker while the picture is encoded, which takes far longer; the
    // picture is still written first and the record made once both are done.
    QFuture<QByteArray> thumbnail = QtConcurrent::run(
        [image] { return FileService::makeThumbnail(image, thumbnailWidth).value_or(QByteArray()); });
    const QString path = FileService::shared().save(image);
    const QSizeF size = image.deviceIndependentSize();
    auto* screenshot = new Screenshot(path, thumbnail.result(), qint64(size.width()), qint64(size.height()));
    mainContext().insert(screenshot);
    mainContext().save();
    return screenshot;
}
