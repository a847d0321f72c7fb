#pragma once

// The file work of saving one edit, common to the quick editor's synchronous save and the library
// editor's background save: a value copied from the record on the GUI thread that may be written on
// any thread. Every file is first written in full under a temporary name, so that a full disk
// leaves them all as they were; then they get their names in a fixed order, the picture last: the
// original (when none is kept yet), the look's background picture, the edit document, then the
// flattened picture. A kill at any moment leaves the picture fully old or fully new, and never an
// edited picture without its original kept.

#include "QuilloryCore/Annotation/AnyAnnotationLayer.h"
#include "QuilloryCore/Look/BeautifyOptions.h"
#include "Tarnel/Storage/EditSaveGate.h"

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
        // The gate's number of the change.
        quint64 change = 0;
    };

    EditSaveGate::Ticket ticket;
    QString picturePath;
    // The record's kept original when the save was prepared.
    std::optional<QString> existingBackup;
    std::vector<AnyAnnotationLayer> layers;
    BeautifyOptions beautify;

    // The PNG of the look's background picture; nothing when the look has none or it cannot be
    // encoded.
    std::optional<QByteArray> encodedBackground() const;

    // Writes the side files and then the picture, through the gate; nothing when the ticket went
    // stale (a revert or deletion came first) and nothing was written. `backgroundPng` replaces the
    // background side file, or its absence removes it. Throws QuilloryError at the first step that
    // fails.
    std::optional<Written> write(const QByteArray& picturePng,
                                 const std::optional<QByteArray>& backgroundPng) const;
};
