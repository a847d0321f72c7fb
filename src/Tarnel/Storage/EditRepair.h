#pragma once

// Makes a screenshot's files and record agree again after a kill or a failure left an edit or a
// revert half done. Each has one commit point, the edit document: a save names it before the
// picture, a revert removes it before putting the original back. So the document decides:
//   - a document and a kept original: the picture must be the render of the original with the
//     document, whose digest it keeps; one that differs is rendered again and written over the
//     picture (documents from before the digest was kept: when the picture is older than the
//     document, or still the original); background pictures the document does not name go;
//   - a kept original without a document: the screenshot is its original, which goes back over the
//     picture before it and the background pictures are removed (a revert, or a first save, that
//     did not finish);
//   - a document without any original (left by earlier versions' reverts) can never be reopened:
//     it and the background pictures are removed, and the picture stays as it is.
// Then the record learns the kept original, the edit time, the thumbnail and the size when it does
// not say what the files hold. A document that cannot be read, a missing picture and a screenshot
// whose deletion is pending are left alone. Every write passes the edit gate (EditSaveGate) and is
// made only if the files are still as they were found, so a save or a revert that comes meanwhile
// wins.

#include "Tarnel/Storage/PictureUpdate.h"
#include "Tarnel/Storage/Screenshot.h"

#include <QDateTime>
#include <QString>
#include <QUuid>
#include <optional>

namespace EditRepair {

// What the record says of the screenshot: copied on the GUI thread, or read from the store.
struct Subject
{
    QUuid id;
    QString picturePath;
    std::optional<QString> recordedOriginal;
    std::optional<QDateTime> editedAt;

    static Subject of(const Screenshot& screenshot);
    static Subject of(const Screenshot::Fields& fields);
    // Whether the record says the screenshot was edited.
    bool recordsAnEdit() const { return recordedOriginal || editedAt; }
};

// What the record must learn so that it says what the files hold.
struct RecordUpdate
{
    QUuid id;
    // The edit gate's number of the change after which the files were found or made so; the
    // update holds only while no other change came.
    quint64 change = 0;
    // The kept original; nothing for a screenshot that is its original.
    std::optional<QString> original;
    // The edit time, for an edited screenshot.
    QDateTime editedAt;
    PictureUpdate picture;
    // The picture was rendered again, with the fast encoding.
    bool pictureRendered = false;
};

// On any thread. Repairs the files and says what the record must learn; nothing when the record
// and the files agree already, or they are left alone.
std::optional<RecordUpdate> repair(const Subject& subject);

} // namespace EditRepair
