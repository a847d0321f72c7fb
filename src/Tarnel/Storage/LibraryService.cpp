#include "LibraryService.h"

#include "QuilloryCore/EditDocument.h"
#include "Tarnel/Library/ImageFileReader.h"
#include "Tarnel/Storage/EditSave.h"
#include "Tarnel/Storage/EditSaveGate.h"
#include "Tarnel/Storage/EditSideFiles.h"
#include "Tarnel/Storage/FileOperations.h"
#include "Tarnel/Storage/FileService.h"
#include "Tarnel/Storage/LaunchRepairs.h"
#include "Tarnel/Storage/Screenshot.h"
#include "Tarnel/Storage/ScreenshotStore.h"

#include <QFile>
#include <memory>

namespace {

constexpr double thumbnailWidth = 480;

ScreenshotContext& mainContext()
{
    return ScreenshotStore::shared().mainContext();
}

// What the record learns from a saved or reverted picture. The old thumbnail stays when no new one
// could be made.
struct PictureUpdate
{
    std::optional<QByteArray> thumbnail;
    qint64 width = 0;
    qint64 height = 0;

    static PictureUpdate of(const QImage& picture)
    {
        const QSizeF size = picture.deviceIndependentSize();
        return {FileService::makeThumbnail(picture, thumbnailWidth), qint64(size.width()),
                qint64(size.height())};
    }

    void applyTo(Screenshot& screenshot) const
    {
        if (thumbnail)
            screenshot.setThumbnailData(*thumbnail);
        screenshot.setOriginalWidth(width);
        screenshot.setOriginalHeight(height);
    }
};

EditSave prepareSave(const Screenshot& screenshot, std::vector<AnyAnnotationLayer> layers,
                     BeautifyOptions beautify)
{
    return {EditSaveGate::shared().ticket(screenshot.id()), screenshot.filePath(),
            screenshot.originalBackupPath(), std::move(layers), std::move(beautify)};
}

QByteArray encodedPicture(const QImage& image)
{
    std::optional<QByteArray> png = FileService::encodePNG(image);
    if (!png)
        throw FileService::FileServiceError::encodingFailed();
    return std::move(*png);
}

std::shared_ptr<const QImage> readBackground(const QUuid& id)
{
    std::optional<QImage> picture = ImageFileReader::read(EditSideFiles::backgroundPath(id));
    return picture ? std::make_shared<const QImage>(std::move(*picture)) : nullptr;
}

} // namespace

Screenshot* LibraryService::add(const QImage& image)
{
    const QString path = FileService::shared().save(image);
    const PictureUpdate picture = PictureUpdate::of(image);
    auto* screenshot =
        new Screenshot(path, picture.thumbnail.value_or(QByteArray()), picture.width, picture.height);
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

std::optional<LibraryService::EditState> LibraryService::loadEditState(const Screenshot& screenshot)
{
    const std::optional<QString> originalPath = screenshot.originalBackupPath();
    std::optional<QImage> original = originalPath ? ImageFileReader::read(*originalPath) : std::nullopt;
    const std::optional<QByteArray> document = EditSideFiles::readDocument(screenshot.id());
    if (!original || !document)
        return std::nullopt;
    try {
        const EditDocument edit = EditDocument::fromJson(*document);
        return EditState{std::move(*original), edit.annotationLayers(),
                         edit.beautifyOptions(readBackground(screenshot.id()))};
    } catch (const QuilloryError&) {
        return std::nullopt;
    }
}

void LibraryService::saveEdits(Screenshot& screenshot, const QImage& image,
                               const std::vector<AnyAnnotationLayer>& layers, const BeautifyOptions& beautify)
{
    const EditSave save = prepareSave(screenshot, layers, beautify);
    const std::optional<QByteArray> background = save.encodedBackground();
    if (beautify.background.kind() == BeautifyBackground::Kind::Image && !background)
        throw FileService::FileServiceError::encodingFailed();
    const std::optional<QString> backup = save.write(encodedPicture(image), background);
    if (!backup)
        return;
    if (!screenshot.originalBackupPath())
        screenshot.setOriginalBackupPath(*backup);
    PictureUpdate::of(image).applyTo(screenshot);
    screenshot.setEditedAt(QDateTime::currentDateTimeUtc());
    mainContext().save();
}

void LibraryService::revert(Screenshot& screenshot)
{
    const std::optional<QString> originalPath = screenshot.originalBackupPath();
    const std::optional<QImage> original = originalPath ? ImageFileReader::read(*originalPath) : std::nullopt;
    if (!original)
        return;
    const QByteArray png = encodedPicture(*original);
    EditSaveGate::shared().invalidate(screenshot.id(), [&] {
        FileOperations::writeAtomically(screenshot.filePath(), png);
        EditSideFiles::removeFile(*originalPath);
        EditSideFiles::removeEditFiles(screenshot.id());
    });
    screenshot.setOriginalBackupPath(std::nullopt);
    screenshot.setEditedAt(std::nullopt);
    PictureUpdate::of(*original).applyTo(screenshot);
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
