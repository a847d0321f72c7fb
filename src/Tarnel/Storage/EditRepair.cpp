#include "EditRepair.h"

#include "QuilloryCore/Document/EditDocument.h"
#include "QuilloryCore/QuilloryError.h"
#include "QuilloryCore/Render/ImageCompositor.h"
#include "Tarnel/Storage/EditSaveGate.h"
#include "Tarnel/Storage/EditSideFiles.h"
#include "Tarnel/Storage/FileOperations.h"
#include "Tarnel/Storage/FileService.h"
#include "Tarnel/Storage/ImageFileReader.h"
#include "Tarnel/Storage/PendingDeletion.h"
#include "Tarnel/Storage/PictureDigest.h"
#include "Tarnel/Storage/Screenshot.h"
#include "Tarnel/Storage/StoreLog.h"

#include <QFile>
#include <QTimeZone>
#include <algorithm>
#include <sys/stat.h>

namespace {

using FileOperations::StagedFile;
using EditRepair::RecordUpdate;
using EditRepair::Subject;

// Which file lies under a name, and what it holds as far as a stat tells: every save and revert
// gives a file its name by a rename, so a file replaced since has another identity or date.
struct FileStamp
{
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    qint64 modifiedSeconds = 0;
    qint64 modifiedNanoseconds = 0;

    bool operator==(const FileStamp&) const = default;

    QDateTime modified() const
    {
        return QDateTime::fromMSecsSinceEpoch(modifiedSeconds * 1000 + modifiedNanoseconds / 1'000'000,
                                              Qt::UTC);
    }
    bool isOlderThan(const FileStamp& other) const
    {
        return std::pair(modifiedSeconds, modifiedNanoseconds) <
               std::pair(other.modifiedSeconds, other.modifiedNanoseconds);
    }
};

// Nothing when no regular file lies there.
std::optional<FileStamp> stampOf(const QString& path)
{
    struct stat status
    {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return FileStamp{status.st_dev, status.st_ino, status.st_size, status.st_mtim.tv_sec, status.st_mtim.tv_nsec};
}

bool isDeletionPending(const Subject& subject)
{
    QStringList files{subject.picturePath, EditSideFiles::originalPath(subject.id),
                      EditSideFiles::documentPath(subject.id)};
    if (subject.recordedOriginal)
        files << *subject.recordedOriginal;
    return std::any_of(files.cbegin(), files.cend(), [&](const QString& path) {
        return QFile::exists(PendingDeletion::pendingPath(path, subject.id));
    });
}

// The record of a screenshot that is its picture, unedited.
std::optional<RecordUpdate> uneditedRecord(const Subject& subject, quint64 change, const QImage& picture)
{
    return RecordUpdate{subject.id, change, std::nullopt, QDateTime(), PictureUpdate::of(picture)};
}

// The record of an edited screenshot; its edit time is never before its document was written, so
// that the next launch finds it agreeing.
std::optional<RecordUpdate> editedRecord(const Subject& subject, quint64 change, const QString& original,
                                         const FileStamp& document, const QImage& picture)
{
    return RecordUpdate{subject.id, change, original,
                        std::max(QDateTime::currentDateTimeUtc(), document.modified()), PictureUpdate::of(picture)};
}

// The files are as they were found: the repair may write.
struct Found
{
    QString documentPath;
    std::optional<FileStamp> document;
    QString picturePath;
    std::optional<FileStamp> picture;

    bool holds() const { return stampOf(documentPath) == document && stampOf(picturePath) == picture; }
};

// A picture that no longer matches its document, as a save killed between the two leaves it.
bool pictureIsStale(const EditDocument& document, const Found& found, const QString& original)
{
    const std::optional<QString> picture = PictureDigest::ofFile(found.picturePath);
    if (!picture)
        return false;
    if (document.pictureDigest)
        return *picture != *document.pictureDigest;
    // Saves always named the picture after the document; a first save killed in between left the
    // original in place.
    return found.picture->isOlderThan(*found.document) || PictureDigest::ofFile(original) == picture;
}

// The picture rendered again from the original and the document, which learns its digest; written
// document first, as a save writes them.
std::optional<RecordUpdate> renderAgain(const Subject& subject, EditDocument document, const QString& original,
                                        const Found& found)
{
    const std::optional<QImage> base = ImageFileReader::read(original);
    if (!base)
        return std::nullopt;
    const QImage picture = ImageCompositor::composite(
        *base, document.annotationLayers(),
        document.beautifyOptions(EditSideFiles::readBackground(subject.id, document)));
    const std::optional<QByteArray> png = FileService::encodePNG(picture);
    if (!png)
        return std::nullopt;
    document.pictureDigest = PictureDigest::of(*png);
    const QByteArray documentBytes = document.encoded();
    std::optional<FileStamp> written;
    const std::optional<quint64> change =
        EditSaveGate::shared().repairIfCurrent(EditSaveGate::shared().ticket(subject.id), [&] {
            if (!found.holds())
                return false;
            StagedFile documentFile(found.documentPath, documentBytes);
            StagedFile pictureFile(found.picturePath, *png);
            documentFile.commit();
            pictureFile.commit();
            written = stampOf(found.documentPath);
            return true;
        });
    if (!change || !written)
        return std::nullopt;
    qCInfo(lcStore) << "Rendered the picture" << subject.picturePath << "again from its edit";
    std::optional<RecordUpdate> update = editedRecord(subject, *change, original, *written, picture);
    update->pictureRendered = true;
    return update;
}

// Background pictures that the document does not name: a save killed before its document was
// named, or before it removed the picture its document no longer names, left them.
void removeUnnamedBackgrounds(const Subject& subject, quint64 seen, const EditDocument& document,
                              const Found& found)
{
    const std::optional<QString> named = EditSideFiles::backgroundPath(subject.id, document);
    if (EditSideFiles::backgroundPaths(subject.id) == (named ? QStringList{*named} : QStringList()))
        return;
    EditSaveGate::shared().runIfLatestChange(subject.id, seen, [&] {
        if (found.holds())
            EditSideFiles::removeBackgrounds(subject.id, named);
    });
}

std::optional<RecordUpdate> repairEdited(const Subject& subject, quint64 seen, const QString& original,
                                         const Found& found)
{
    const std::optional<QByteArray> bytes = EditSideFiles::readDocument(subject.id);
    if (!bytes)
        return std::nullopt;
    EditDocument document;
    try {
        document = EditDocument::decode(*bytes);
    } catch (const QuilloryError&) {
        return std::nullopt;
    }
    removeUnnamedBackgrounds(subject, seen, document, found);
    if (pictureIsStale(document, found, original))
        return renderAgain(subject, std::move(document), original, found);
    const bool recordAgrees = subject.recordedOriginal == original && subject.editedAt &&
                              *subject.editedAt >= found.document->modified();
    if (recordAgrees)
        return std::nullopt;
    const std::optional<QImage> picture = ImageFileReader::read(subject.picturePath);
    if (!picture)
        return std::nullopt;
    return editedRecord(subject, seen, original, *found.document, *picture);
}

// The original goes back over the picture unless it is there already, then it and the background
// picture are removed.
std::optional<RecordUpdate> finishRevert(const Subject& subject, const QString& original, const Found& found)
{
    const std::optional<QImage> picture = ImageFileReader::read(original);
    if (!picture)
        return std::nullopt;
    const std::optional<quint64> change =
        EditSaveGate::shared().repairIfCurrent(EditSaveGate::shared().ticket(subject.id), [&] {
            if (!found.holds() || !stampOf(original))
                return false;
            if (PictureDigest::ofFile(original) != PictureDigest::ofFile(found.picturePath))
                FileOperations::copyAtomically(original, found.picturePath);
            EditSideFiles::removeBackgrounds(subject.id);
            EditSideFiles::removeFile(original);
            return true;
        });
    if (!change)
        return std::nullopt;
    qCInfo(lcStore) << "Put the original back under" << subject.picturePath;
    return uneditedRecord(subject, *change, *picture);
}

// A document, or a background picture, that no original can ever be reopened with.
std::optional<RecordUpdate> removeOrphanedEdit(const Subject& subject, quint64 seen, const Found& found)
{
    quint64 change = seen;
    if (found.document || !EditSideFiles::backgroundPaths(subject.id).isEmpty()) {
        const std::optional<quint64> removed =
            EditSaveGate::shared().repairIfCurrent(EditSaveGate::shared().ticket(subject.id), [&] {
                if (!found.holds() || EditSideFiles::keptOriginal(subject.id, subject.recordedOriginal))
                    return false;
                EditSideFiles::removeFile(found.documentPath);
                EditSideFiles::removeBackgrounds(subject.id);
                return true;
            });
        if (!removed)
            return std::nullopt;
        change = *removed;
    }
    if (!found.document && !subject.recordsAnEdit())
        return std::nullopt;
    const std::optional<QImage> picture = ImageFileReader::read(subject.picturePath);
    if (!picture)
        return std::nullopt;
    return uneditedRecord(subject, change, *picture);
}

} // namespace

EditRepair::Subject EditRepair::Subject::of(const Screenshot& screenshot)
{
    return of(screenshot.fields());
}

EditRepair::Subject EditRepair::Subject::of(const Screenshot::Fields& fields)
{
    return {fields.id, fields.filePath, fields.originalBackupPath, fields.editedAt};
}

std::optional<RecordUpdate> EditRepair::repair(const Subject& subject)
{
    // Taken before the files are looked at: a change that comes after makes the update stale.
    const quint64 seen = EditSaveGate::shared().latestChange(subject.id);
    Found found;
    found.picturePath = subject.picturePath;
    found.picture = stampOf(subject.picturePath);
    found.documentPath = EditSideFiles::documentPath(subject.id);
    found.document = FileOperations::isRegularFileIn(found.documentPath, EditSideFiles::folder())
                         ? stampOf(found.documentPath)
                         : std::nullopt;
    if (!found.picture || isDeletionPending(subject))
        return std::nullopt;
    try {
        const std::optional<QString> original = EditSideFiles::keptOriginal(subject.id, subject.recordedOriginal);
        if (found.document && original)
            return repairEdited(subject, seen, *original, found);
        if (original)
            return finishRevert(subject, *original, found);
        return removeOrphanedEdit(subject, seen, found);
    } catch (const QuilloryError& error) {
        qCWarning(lcStore) << "Couldn't repair the edit of" << subject.picturePath << ":" << error.description();
        return std::nullopt;
    }
}
