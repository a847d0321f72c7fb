#pragma once

// The two repairs of the picture folder that run at every launch, before anything can add a
// screenshot: first the folder gets its exact name back when only a differently cased one exists,
// then the files of the former folder move into it. Both follow their files with the records'
// paths, never replace or lose a file, ignore their errors (what cannot move stays where it is) and
// do nothing on a second run.
//
// Then the permanent deletions a kill interrupted are finished (PendingDeletion): a record whose
// picture was renamed for deletion goes, and the renamed files with it.
//
// Later in the launch, away from the GUI thread, what a killed or failed save left is taken in: a
// picture written under its temporary name but never named, and a picture named but never recorded
// (a kill before the store was saved, or a full store disk). Such pictures become screenshots of
// the library, once; leftover temporary files are removed.

#include "Tarnel/Storage/FileOperations.h"

#include <QByteArray>
#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <system_error>
#include <vector>

class FileService;
class ScreenshotContext;

namespace LaunchRepairs {

// Moves a file or folder without replacing anything; returns the error, empty once moved.
using Move = std::function<std::error_code(const QString& from, const QString& to)>;

// When the folder's parent holds no entry of the folder's exact name but one that differs from it
// only in letter case, renames the first such entry to the exact name through a temporary name
// ("<name> <UPPER-CASE UUID>"), putting it back when the second step fails, and points the records
// under it at the new name.
void fixSaveFolderCase(const QString& folder, ScreenshotContext& context,
                       const Move& move = FileOperations::moveWithoutReplacing);

// Moves the recorded files of the former folder into the folder, taking "name (2).ext", "(3)", …
// when their name is taken, then every other entry whose name is free there, and removes the
// former folder once it is empty.
void migrateLegacyFolder(const QString& legacyFolder, const QString& folder, ScreenshotContext& context);

// For each screenshot with files pending deletion: its records whose picture is gone are removed
// and the context saved, and then the pending files and the screenshot's side files are removed;
// when the save fails they stay, to be finished at the next launch. When the deletion had not reached the
// picture and the screenshot's picture is still there, its files are put back instead. Only the
// records of those screenshots are read; when the store cannot be read, what is left stays for the
// next launch.
void finishPendingDeletions(const QString& pictureFolder, const QString& sideFolder,
                            ScreenshotContext& context);

// On any thread. Removes our temporary files (FileOperations) older than a minute from the picture
// folder and the side folder; one in the picture folder that was to become a new picture and holds
// a complete one is first given a picture name for its file date. Returns the pictures of the
// picture folder named as saves name them that `recorded` does not hold, the newest file first.
QStringList unrecordedPictures(const FileService& files, const QString& sideFolder, const QSet<QString>& recorded,
                               const QDateTime& now);

// A picture of the picture folder that no record named, with what its record needs.
struct Leftover
{
    QString path;
    QDateTime date;
    QByteArray thumbnail;
    qint64 width = 0;
    qint64 height = 0;
};

// The paths the context's records name.
QSet<QString> recordedPaths(ScreenshotContext& context);

// On the GUI thread. Gives each leftover whose path `recorded` does not hold a record dated by it,
// adds its path there, and saves the context (a failure is logged and leaves the records pending).
// `recorded` is gathered once (recordedPaths) and kept by the caller across batches: gathering it
// again would walk every record for each batch.
void adoptLeftovers(const std::vector<Leftover>& leftovers, QSet<QString>& recorded,
                    ScreenshotContext& context);

} // namespace LaunchRepairs
