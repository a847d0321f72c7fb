#pragma once

// Makes a picture file smaller once nobody waits for it: a capture is written with the fast PNG
// encoding so that it is ready at once, and rewritten later with the small one. The file is replaced
// only by a smaller file of exactly the same picture (decoded again and compared), and only when
// nothing changed it since it was written: no edit, revert or deletion passed the edit-save gate
// since the change the caller knew, the file is the one that was written (same inode, size and
// times), and its bytes are still the ones that were compressed. The
// check and the rename run under the gate's lock, so no save or revert can come in between; the
// new file is written in full beside the picture first and replaces it in one rename, so a reader,
// a drag or a kill sees the old file or the new one. Runs on any thread, and takes a while.

#include "Tarnel/Storage/EditSaveGate.h"

#include <QString>
#include <QUuid>

namespace PictureCompaction {

// What identifies one version of a file: another program's rewrite changes at least one of them.
struct FileStamp
{
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = -1;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;

    bool operator==(const FileStamp&) const = default;
};

// A picture file as it was just written for its screenshot.
struct Target
{
    QUuid id;
    QString path;
    // The gate's latest change of the screenshot when its file was written.
    quint64 change = 0;
    FileStamp stamp;
};

// The target of a file just written; `change` as the gate knows it now.
Target target(const QUuid& id, const QString& path, const EditSaveGate& gate = EditSaveGate::shared());

enum class Result
{
    Replaced,
    // The small encoding is no smaller; the file stays.
    NotSmaller,
    // The file was edited, reverted, deleted or rewritten meanwhile; it stays as it is now.
    Changed,
    // The file is not a PNG that can be read, or the small encoding does not give its picture back.
    Unreadable,
    // The new file could not be written; the old one stays.
    Failed,
};

Result compact(const Target& target, EditSaveGate& gate = EditSaveGate::shared());

} // namespace PictureCompaction
