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
//
// Only a file as the fast encoding writes it is rewritten (PngEncoder::isFastEncoded): one made
// small already, or another program's, stays as it is. An edited screenshot's edit document names
// its picture by the digest of its bytes, so the document is rewritten with the new digest and its
// old modification time in the same step, before the picture; a kill between the two leaves a
// picture its document does not name, which the launch renders again from the edit (EditRepair).
// A document that does not name the file being replaced (a save or repair left half done) keeps
// the picture as it is.

#include "Tarnel/Storage/EditSaveGate.h"

#include <QString>
#include <QUuid>

namespace PictureCompaction {

enum class Kind
{
    // The screenshot's picture file, which its edit document, if any, names by its digest.
    Picture,
    // A kept original or a look's background picture, whose bytes nothing names.
    SideFile,
};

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
    Kind kind = Kind::Picture;
    // The gate's latest change of the screenshot when its file was written.
    quint64 change = 0;
    FileStamp stamp;
};

// The target of a file just written; `change` as the gate knows it now.
Target target(const QUuid& id, const QString& path, Kind kind = Kind::Picture,
              const EditSaveGate& gate = EditSaveGate::shared());

enum class Result
{
    Replaced,
    // The small encoding is no smaller; the file stays.
    NotSmaller,
    // The file is not as the fast encoding writes it (made small already, or another program's).
    NotFastEncoded,
    // The file was edited, reverted, deleted or rewritten meanwhile; it stays as it is now.
    Changed,
    // The file is not a PNG that can be read, or the small encoding does not give its picture back.
    Unreadable,
    // The new file could not be written; the old one stays.
    Failed,
};

Result compact(const Target& target, EditSaveGate& gate = EditSaveGate::shared());

} // namespace PictureCompaction
