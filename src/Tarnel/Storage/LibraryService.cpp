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

// The record follows a new picture: its thumbnail (the old one stays when none can be made) and size.
void setPicture(Screenshot& screenshot, const QImage& picture)
{
    if (const std::optional<QByteArray> thumbnail = FileService::makeThumbnail(picture, thumbnailWidth))
        screenshot.setThumbnailData(*thumbnail);
    const QSizeF size = picture.deviceIndependentSize();
    screenshot.setOriginalWidth(qint64(size.width()));
    screenshot.setOriginalHeight(qint64(size.height()));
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

void LibraryService::revert(Screenshot& screenshot)
{
    const std::optional<QString> originalPath = screenshot.originalBackupPath();
    const std::optional<QImage> original = originalPath ? ImageFileReader::read(*originalPath) : std::nullopt;
    if (!original)
        return;
    const std::optional<QByteArray> png = FileService::encodePNG(*original);
    if (!png)
        throw FileService::FileServiceError::encodingFailed();
    EditSaveGate::shared().invalidate(screenshot.id(), [&] {
        FileOperations::writeAtomically(screenshot.filePath(), *png);
        EditSideFiles::removeFile(*originalPath);
        EditSideFiles::removeEditFiles(screenshot.id());
    });
    screenshot.setOriginalBackupPath(std::nullopt);
    screenshot.setEditedAt(std::nullopt);
    setPicture(screenshot, *original);
    mainContext().save();
}

void LibraryService::fixSaveFolderCase(const QString& folder)
{
    LaunchRepairs::fixSaveFolderCase(folder, mainContext());
}

void LibraryService::migrateLegacyFolder(const QString& legacyFolder, const QString& folder)
{
    LaunchRepairs::migrateLegacyFolder(legacyFolder, folder, mainContext());
}
