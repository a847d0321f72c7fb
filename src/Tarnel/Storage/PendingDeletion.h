#pragma once

// A permanent deletion that a kill cannot leave half done. The files of the screenshot are first
// renamed, picture first, to hidden names beside them that say whose they are
// (".<name>.<ID>.deleting"); then the record is removed and the store saved; then the renamed files
// are removed. A failure before the store is saved puts every file back under its name. A kill
// leaves either the screenshot whole, or its record with the picture renamed, or renamed files
// without a record: the launch finishes the last two (LaunchRepairs). A picture renamed this way is
// never taken in again as a leftover, since it no longer bears a picture name.

#include <QString>
#include <QUuid>
#include <map>
#include <vector>

namespace PendingDeletion {

// One file on its way out: where it lay and its pending name.
struct File
{
    QString path;
    QString pending;
};

// The pending name of the screenshot's file at `path`, beside it, and back.
QString pendingPath(const QString& path, const QUuid& id);
QString originalPath(const QString& pending);

// Renames the files that exist, in order, to their pending names. Throws QuilloryError with the
// reason when one cannot be renamed, having put back those renamed before it.
std::vector<File> mark(const QStringList& paths, const QUuid& id);
// Puts the files back under their names, where those are free; a failure is logged and leaves the
// file pending.
void unmark(const std::vector<File>& files);
// Removes the renamed files, ignoring errors: what cannot be removed is retried at the next launch.
void remove(const std::vector<File>& files);

// The pending files of the folders, by screenshot id. Regular files only; names holding no id are
// not ours and left out.
struct Found
{
    std::vector<File> files;
    // A file of the picture folder is among them: the deletion had reached the picture.
    bool pictureRenamed = false;
};
std::map<QUuid, Found> find(const QString& pictureFolder, const QString& sideFolder);

} // namespace PendingDeletion
