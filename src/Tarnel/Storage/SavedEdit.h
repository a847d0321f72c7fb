#pragma once

// What an editor knows of a screenshot's edit files, from its load or its own last save, so that
// the next save need not find it out again: the document's layer entries this version cannot read,
// carried into the new document without reading the old one, and the look's background picture
// whose file is on disk, kept when the new look holds that very picture (looks compare pictures by
// identity) instead of being encoded and written again. It holds only while no other change of the
// files came after it (EditSaveGate); a save finds that out under the gate's lock and otherwise
// reads and writes as if it knew nothing.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

struct SavedEdit
{
    std::vector<QByteArray> unknownLayers;
    // Nothing when the document names no background picture.
    std::shared_ptr<const QImage> background;
    // The file of that picture, which the document names.
    std::optional<QString> backgroundPath;
    // The gate's number of the latest change of the files when this was learnt.
    quint64 change = 0;
};
