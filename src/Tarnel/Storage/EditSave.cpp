#include "EditSave.h"

#include "QuilloryCore/Document/EditDocument.h"
#include "QuilloryCore/QuilloryError.h"
#include "Tarnel/Storage/EditSideFiles.h"
#include "Tarnel/Storage/FileOperations.h"
#include "Tarnel/Storage/FileService.h"

#include <QFileInfo>

namespace {

// The original is copied only by the first saved edit; later saves, also those prepared before the
// first one's result reached the record, keep it.
QString keepOriginal(const EditSave& save, std::optional<QString>& keptOriginal)
{
    if (save.existingBackup)
        return *save.existingBackup;
    if (keptOriginal)
        return *keptOriginal;
    const QString original = EditSideFiles::originalPath(save.ticket.id);
    FileOperations::copyAtomically(save.picturePath, original);
    keptOriginal = original;
    return original;
}

// The document's file name for the background picture, or nothing when the look has none.
std::optional<QString> writeBackground(const QUuid& id, const std::optional<QByteArray>& backgroundPng)
{
    const QString path = EditSideFiles::backgroundPath(id);
    if (!backgroundPng) {
        EditSideFiles::removeFile(path);
        return std::nullopt;
    }
    FileOperations::writeAtomically(path, *backgroundPng);
    return QFileInfo(path).fileName();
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

void writeDocument(const EditSave& save, const std::optional<QString>& backgroundFile)
{
    EditDocument document(save.layers, save.beautify, backgroundFile);
    document.unknownLayers = unknownLayersToKeep(save.ticket.id);
    FileOperations::writeAtomically(EditSideFiles::documentPath(save.ticket.id), document.encoded());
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
    QString backup;
    const std::optional<quint64> change =
        EditSaveGate::shared().writeIfCurrent(ticket, [&](std::optional<QString>& keptOriginal) {
            FileOperations::createFolder(EditSideFiles::folder());
            backup = keepOriginal(*this, keptOriginal);
            writeDocument(*this, writeBackground(ticket.id, backgroundPng));
            FileOperations::writeAtomically(picturePath, picturePng);
        });
    if (!change)
        return std::nullopt;
    return Written{backup, *change};
}
