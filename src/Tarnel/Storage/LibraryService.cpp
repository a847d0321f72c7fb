#include "LibraryService.h"

#include "Tarnel/Library/ImageFileReader.h"
#include "Tarnel/Storage/EditSaveGate.h"
#include "Tarnel/Storage/EditSideFiles.h"
#include "Tarnel/Storage/FileOperations.h"
#include "Tarnel/Storage/FileService.h"
#include "Tarnel/Storage/LaunchRepairs.h"
#include "Tarnel/Storage/Screenshot.h"
#include "Tarnel/Storage/ScreenshotStore.h"

#include <QFile>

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

std::optional<QImage> LibraryService::loadImage(const Screenshot& screenshot)
{
    return ImageFileReader::read(screenshot.filePath());
}

void LibraryService::deletePermanently(Screenshot& screenshot)
{
    const QUuid id = screenshot.id();
    const QString picture = screenshot.filePath();
    const std::optional<QString> original = screenshot.originalBackupPath();
    EditSaveGate::shared().retire(id, [&] {
        if (FileOperations::isRegularFileIn(picture, FileService::shared().saveDirectory()))
            QFile::remove(picture);
        if (original)
            EditSideFiles::removeFile(*original);
        EditSideFiles::removeAll(id);
    });
    mainContext().remove(&screenshot);
    mainContext().saveIgnoringErrors();
}

void LibraryService::restore(Screenshot& screenshot)
{
    screenshot.setIsTrashed(false);
    mainContext().saveIgnoringErrors();
}

void LibraryService::toggleFavorite(Screenshot& screenshot)
{
    screenshot.setIsFavorite(!screenshot.isFavorite());
    mainContext().saveIgnoringErrors();
}

void LibraryService::fixSaveFolderCase(const QString& folder)
{
    LaunchRepairs::fixSaveFolderCase(folder, mainContext());
}

void LibraryService::migrateLegacyFolder(const QString& legacyFolder, const QString& folder)
{
    LaunchRepairs::migrateLegacyFolder(legacyFolder, folder, mainContext());
}
