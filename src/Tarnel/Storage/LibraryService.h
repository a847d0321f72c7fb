#pragma once

// The one place that creates and deletes library records together with their files, keeps edits
// editable through their side files (EditSideFiles), and repairs the picture folder at launch.
// Every operation is called on the GUI thread and works on the shared store's main context, the
// shared file service's picture folder and the side folder. Adding, saving an edit, reverting,
// deleting and the flag changes report their errors; the launch repairs ignore theirs, leaving a
// file that cannot be removed or moved where it is and a change that cannot be saved pending in
// the context.

#include "QuilloryCore/Annotation/AnyAnnotationLayer.h"
#include "QuilloryCore/Look/BeautifyOptions.h"
#include "QuilloryCore/QuilloryError.h"
#include "Tarnel/Storage/EditRepair.h"
#include "Tarnel/Storage/SavedEdit.h"

#include <QByteArray>
#include <QFuture>
#include <QImage>
#include <QSizeF>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class Screenshot;

namespace LibraryService {

// What a new screenshot needs of its image: the PNG, the thumbnail (empty when none could be made)
// and the size in points, truncated.
struct NewPicture
{
    QByteArray png;
    QByteArray thumbnail;
    qint64 width = 0;
    qint64 height = 0;
};

// The new picture of an image (one point per pixel); may run on any thread. Throws FileServiceError
// when the image cannot be encoded.
NewPicture preparePicture(const QImage& image);

// Writes the picture as a new PNG in the picture folder, makes its record and saves the store.
// Throws QuilloryError when the picture cannot be written or the store cannot be saved; a failed
// store save keeps the new PNG, says where it lies, and leaves the record inserted, unsaved, for a
// later save to store. The record belongs to the store's main context.
Screenshot* add(const NewPicture& picture);
// Adds the image as add(NewPicture) does, its PNG written to the file while it is encoded and its
// thumbnail made meanwhile; FileServiceError when it cannot be encoded, and then nothing is written.
Screenshot* add(const QImage& image);
struct AddedPicture
{
    Screenshot* screenshot = nullptr;
    // The picture file's bytes.
    QByteArray png;
};
// As add(image), with the picture file's bytes, which a copy to the clipboard can offer.
AddedPicture addWhileEncoding(const QImage& image);

// The picture file's image; nothing when it is missing or unreadable.
std::optional<QImage> loadImage(const Screenshot& screenshot);

// Removes the picture file and every side file together with the record, in an order a restart can
// finish (PendingDeletion). Only regular files in the picture folder or the side folder are removed:
// a record's paths come from the store and could point anywhere. Throws QuilloryError when a file
// cannot be moved aside or the store cannot be saved; then nothing is removed. A save of the
// screenshot that is still running or waiting writes nothing.
void deletePermanently(Screenshot& screenshot);

// The favourite and trash flags, saved at once. When the store cannot be saved the flag is put back
// (a flag the store does not hold would be lost at the next start) and QuilloryError is thrown.
void setFavorite(Screenshot& screenshot, bool favorite);
void setTrashed(Screenshot& screenshot, bool trashed);
void toggleFavorite(Screenshot& screenshot);
void restore(Screenshot& screenshot);

// The saved edit of a screenshot, to edit it further.
struct EditState
{
    QImage original;
    std::vector<AnyAnnotationLayer> layers;
    // With its own background picture restored.
    BeautifyOptions beautify;
    // What the files held as they were read, for the next save.
    std::optional<SavedEdit> files;
    // What the record must learn of the files' repair before they were read (applyRepair).
    std::optional<EditRepair::RecordUpdate> repaired;
};

// The kept original, layers and look of an edited screenshot; nothing when it was never edited or
// its original or edit document cannot be read. A background picture that cannot be read leaves the
// look without a background.
std::optional<EditState> loadEditState(const Screenshot& screenshot);

// The screenshot as an editor opens it, on any thread with a copy of its record: first an edit or a
// revert left half done is finished (EditRepair), then its saved edit is read, else its picture file
// with no layers and the plain look (an empty image when that cannot be read). `picture`, when not
// null, is what the picture file is known to hold (a fresh capture still in memory): an unedited
// screenshot whose files needed no repair then skips reading it.
EditState openForEditing(const Screenshot& screenshot, const QImage& picture = QImage());
// On the GUI thread: the record learns what a repair found or made of its files, unless another
// change of them came since, and the store is saved (a failure is logged and leaves it pending).
void applyRepair(Screenshot& screenshot, const EditRepair::RecordUpdate& update);

// Saves an edit whose flattened result the caller has rendered: keeps the original on the first
// saved edit, writes the background picture and the edit document, then the image over the picture
// file, and updates and saves the record. Throws QuilloryError (FileServiceError when the image or
// the look's background picture cannot be encoded, and then writes nothing); the picture file is
// either fully old or fully new. A deleted screenshot gets nothing written. Without `previous`, or
// when the files have changed since it was learnt, the replaced document is read for its unknown
// entries and the background picture is written anew.
struct WrittenEdit
{
    // The image's PNG, the bytes of the picture file, so that a copy to the clipboard need not
    // encode it again.
    QByteArray picturePng;
    // What the files hold now; nothing when nothing was written.
    std::optional<SavedEdit> files;
};
WrittenEdit saveEdits(Screenshot& screenshot, const QImage& image,
                      const std::vector<AnyAnnotationLayer>& layers, const BeautifyOptions& beautify,
                      const std::optional<SavedEdit>& previous = std::nullopt);

// How a background save ended.
struct SaveOutcome
{
    // The record now describes the picture this save wrote. Not when the save failed, nor when a
    // revert, a deletion or a later save of the screenshot overtook it.
    bool applied = false;
    // Why it failed.
    std::optional<QuilloryError> error;
    // What the files hold now, when this save wrote them (even if another change came since).
    std::optional<SavedEdit> files;
};

// Runs on the GUI thread once a background save has ended. May be empty; copies of it are released
// on the save thread too.
using SaveCompletion = std::function<void(const SaveOutcome& outcome)>;

// Saves an edit as saveEdits does, rendering the full-size result from the base image (of that
// logical size; a size without area writes the base as it is), layers and look, encoding it and
// writing every file on the save thread, one save after another. A look's background picture that
// cannot be encoded is left out of the document. The record is updated on the GUI thread and the
// store saved, whether or not the caller is still there, before `completion` runs; when saves of
// one screenshot meet, the record follows the picture written last. A save overtaken by a revert
// or a deletion of its screenshot leaves no trace and completes without error, not applied.
// RunningSaves counts the save until its completion has run.
void saveEditsInBackground(Screenshot& screenshot, const QImage& base, const QSizeF& size,
                           std::vector<AnyAnnotationLayer> layers, BeautifyOptions beautify,
                           SaveCompletion completion, std::optional<SavedEdit> previous = std::nullopt);

// Puts the kept original back over the picture file, removes the side files and clears the edit's
// fields, and saves. The edit document goes first: from then on the screenshot is its original, and
// a restart finishes the rest (EditRepair). A screenshot without an original that loads stays as it is; when its record
// names a kept original, that throws QuilloryError instead. Throws QuilloryError too when the
// picture cannot be written (nothing has changed then) or the store cannot be saved. Saves of the screenshot
// prepared before the revert write nothing.
void revert(Screenshot& screenshot);

// The launch repairs (LaunchRepairs) on the shared store's records: the letter case of the picture
// folder first, then the move out of the former folder.
void fixSaveFolderCase(const QString& folder);
void migrateLegacyFolder(const QString& legacyFolder, const QString& folder);
// Finishes the deletions a kill interrupted (LaunchRepairs), before anything can open or show a
// screenshot; only the records of those screenshots are read for it.
void finishPendingDeletions();
// Finishes, away from the GUI thread, the edits and reverts a kill left half done (EditRepair), for
// every stored screenshot whose record or side files speak of an edit, read from the store file
// there; each record learns its repair as it comes, read for it when it is not in memory yet. The
// future finishes after the last one.
QFuture<void> repairEdits();
// Takes in what killed or failed saves left (LaunchRepairs): once every stored record is read (in
// the background, started here when it has not been), the picture folder is searched away from the
// GUI thread; `found` then learns, on the GUI thread, how many pictures no record names,
// and they are taken in (LeftoverAdoption). The future finishes once the last record is written.
QFuture<void> adoptLeftovers(const std::function<void(qsizetype pictures)>& found = {});

} // namespace LibraryService
