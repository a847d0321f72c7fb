#include "EditSave.h"

#include "QuilloryCore/Document/EditDocument.h"
#include "QuilloryCore/QuilloryError.h"
#include "Tarnel/Storage/EditSideFiles.h"
#include "Tarnel/Storage/FileOperations.h"
#include "Tarnel/Storage/FileService.h"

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

QByteArray encodedDocument(const EditSave& save, const std::optional<QString>& backgroundFile)
{
    EditDocument document(save.layers, save.beautify, backgroundFile);
    document.unknownLayers = unknownLayersToKeep(save.ticket.id);
    return document.encoded();
}

} // namespace

std::optional<QByteArray> EditSave::encodedBackground() const
{
    const std::shared_ptr<const QImage> picture = beautify.background.picture();
    return picture ? FileService::encodePNG(*picture) : std::nullopt;
}

std::optional<EditSave::Written> EditSave::write(const QByteArray& picturePng,
                                                 const std::optional<QByteArray>& backgroundPng) const
{
    const QString backgroundPath = EditSideFiles::backgroundPath(ticket.id);
    QString backup;
    const std::optional<quint64> change =
        EditSaveGate::shared().writeIfCurrent(ticket, [&](std::optional<QString>& keptOriginal) {
            FileOperations::createFolder(EditSideFiles::folder());
            // Every file is written in full before the first of them gets its name, so that a full
            // disk leaves them all as they were.
            std::optional<StagedFile> originalCopy;
            backup = keepOriginal(*this, keptOriginal, originalCopy);
            std::optional<StagedFile> background;
            if (backgroundPng)
                background.emplace(backgroundPath, *backgroundPng);
            StagedFile document(EditSideFiles::documentPath(ticket.id),
                                encodedDocument(*this, background ? std::optional(QFileInfo(backgroundPath).fileName())
                                                                  : std::nullopt));
            StagedFile picture(picturePath, picturePng);

            if (originalCopy) {
                originalCopy->commit();
                keptOriginal = backup;
            }
            if (background)
                background->commit();
            else
                EditSideFiles::removeFile(backgroundPath);
            document.commit();
            picture.commit();
        });
    if (!change)
        return std::nullopt;
    return Written{backup, *change};
}
