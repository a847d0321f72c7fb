#pragma once

// The file work of saving one edit, common to the quick editor's synchronous save and the library
// editor's background save: a value copied from the record on the GUI thread that may be written on
// any thread. Every file is first written in full under a temporary name, so that a full disk
// leaves them all as they were; then they get their names in a fixed order, the picture last: the
// original (when none is kept yet), the look's background picture (under a name of its own, beside
// the one the current document names), the edit document, then the flattened picture; the
// background pictures the document no longer names go last. A kill at any moment leaves the picture
// fully old or fully new, and never an edited picture without its original kept. The document is
// the commit point: it names its background picture and holds the digest of the picture written
// after it, and a picture that does not match is rendered again from the original and the document
// (EditRepair).

#include "QuilloryCore/Annotation/AnyAnnotationLayer.h"
#include "QuilloryCore/Look/BeautifyOptions.h"
#include "Tarnel/Storage/EditSaveGate.h"
#include "Tarnel/Storage/SavedEdit.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <optional>
#include <vector>

struct EditSave
{
    struct Written
    {
        // The kept original.
        QString backupPath;
        // What the files hold now, for the next save, with the gate's number of this change.
        SavedEdit files;
    };

    EditSaveGate::Ticket ticket;
    QString picturePath;
    // The record's kept original when the save was prepared.
    std::optional<QString> existingBackup;
    std::vector<AnyAnnotationLayer> layers;
    BeautifyOptions beautify;
    // What the caller knows of the files this save replaces. Without it, or when the files have
    // changed since, the replaced document is read for its unknown entries and the background
    // picture is written anew.
    std::optional<SavedEdit> previous;

    // The look's background picture is the one the caller knows to be on disk, so its file may stay.
    bool mayKeepBackground() const;
    // The PNG of the look's background picture; nothing when the look has none, may keep its file,
    // or the picture cannot be encoded.
    std::optional<QByteArray> encodedBackground() const;

    // Writes the side files and then the picture, through the gate; nothing when the ticket went
    // stale (a revert or deletion came first) and nothing was written. `backgroundPng` is written
    // as the new background picture; without it a background file known to hold the look's
    // picture stays (encoded here after all when the files are not as the caller knew them), and
    // the look has no background picture when it has none. Throws QuilloryError at the first step
    // that fails.
    std::optional<Written> write(const QByteArray& picturePng,
                                 const std::optional<QByteArray>& backgroundPng) const;
};
