#include "EditSave.h"

#include "QuilloryCore/Document/EditDocument.h"
#include "QuilloryCore/QuilloryError.h"
#include "Tarnel/Storage/EditSideFiles.h"
#include "Tarnel/Storage/FileOperations.h"
#include "Tarnel/Storage/FileService.h"
#include "Tarnel/Storage/PictureDigest.h"

#include <QFileInfo>

namespace {

using FileOperations::StagedFile;

// The original this save keeps: one already kept (by a save of this run, or one that the record or
// the side folder knows of), else a copy of the picture, staged to be named before the picture is
// replaced.
QString keepOriginal(const EditSave& save, const std::optional<QString>& keptOriginal,
                     std::optional<StagedFile>& copy)
{
    if (keptOriginal)
        return *keptOriginal;
    if (const std::optional<QString> kept = EditSideFiles::keptOriginal(save.ticket.id, save.existingBackup))
        return *kept;
    const QString original = EditSideFiles::originalPath(save.ticket.id);
    copy.emplace(StagedFile::copyOf(save.picturePath, original));
    return original;
}

// The layer entries of the document being replaced that this version cannot read; none when there
// is no readable document.
std::vector<QByteArray> unknownLayersToKeep(const QUuid& id)
{
    const std::optional<QByteArray> previous = EditSideFiles::readDocument(id);
    if (!previous)
        return {};
    try {
        return EditDocument::decode(*previous).unknownLayers;
    } catch (const QuilloryError&) {
        return {};
    }
}

// The background picture file, as it must be after the save: the file that holds the look's
// picture already, or the one staged to be written; none when the look has no background picture.
struct BackgroundFile
{
    std::optional<QString> path;
    std::optional<StagedFile> staged;
};

BackgroundFile backgroundFile(const EditSave& save, const SavedEdit* known,
                              const std::optional<QByteArray>& backgroundPng)
{
    std::optional<QByteArray> png = backgroundPng;
    if (save.mayKeepBackground()) {
        // Another save, a revert or a deletion may have replaced or removed the file the caller knew.
        if (known && known->backgroundPath && QFileInfo::exists(*known->backgroundPath))
            return {known->backgroundPath, std::nullopt};
        png = FileService::encodePNG(*save.beautify.background.picture());
    }
    BackgroundFile file;
    if (png) {
        file.path = EditSideFiles::backgroundPath(save.ticket.id, *png);
        file.staged.emplace(*file.path, *png);
    }
    return file;
}

} // namespace

bool EditSave::mayKeepBackground() const
{
    const std::shared_ptr<const QImage> picture = beautify.background.picture();
    return picture && previous && picture == previous->background;
}

std::optional<QByteArray> EditSave::encodedBackground() const
{
    const std::shared_ptr<const QImage> picture = beautify.background.picture();
    return picture && !mayKeepBackground() ? FileService::encodePNG(*picture) : std::nullopt;
}

std::optional<EditSave::Written> EditSave::write(const QByteArray& picturePng,
                                                 const std::optional<QByteArray>& backgroundPng) const
{
    QString backup;
    SavedEdit files;
    const std::optional<quint64> change = EditSaveGate::shared().writeIfCurrent(
        ticket, [&](std::optional<QString>& keptOriginal, quint64 latestChange) {
            const SavedEdit* known = previous && previous->change == latestChange ? &*previous : nullptr;
            FileOperations::createFolder(EditSideFiles::folder());
            // Every file is written in full before the first of them gets its name, so that a full
            // disk leaves them all as they were.
            std::optional<StagedFile> originalCopy;
            backup = keepOriginal(*this, keptOriginal, originalCopy);
            BackgroundFile background = backgroundFile(*this, known, backgroundPng);
            files.unknownLayers = known ? known->unknownLayers : unknownLayersToKeep(ticket.id);
            files.background = background.path ? beautify.background.picture() : nullptr;
            files.backgroundPath = background.path;
            EditDocument document(layers, beautify,
                                  background.path ? std::optional(QFileInfo(*background.path).fileName())
                                                  : std::nullopt);
            document.unknownLayers = files.unknownLayers;
            document.pictureDigest = PictureDigest::of(picturePng);
            StagedFile documentFile(EditSideFiles::documentPath(ticket.id), document.encoded());
            StagedFile picture(picturePath, picturePng);

            if (originalCopy) {
                originalCopy->commit();
                keptOriginal = backup;
            }
            if (background.staged)
                background.staged->commit();
            documentFile.commit();
            picture.commit();
            EditSideFiles::removeBackgrounds(ticket.id, background.path);
        });
    if (!change)
        return std::nullopt;
    files.change = *change;
    return Written{backup, std::move(files)};
}
