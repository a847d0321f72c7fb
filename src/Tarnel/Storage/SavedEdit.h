#pragma once

// What an editor knows of the edit that its next save replaces, from the load or its own last save,
// so that the save need not find it out again: the previous document's layer entries this version
// cannot read, carried into the new document without reading that document, and the look's
// background picture whose file is on disk, kept when the new look holds that very picture (looks
// compare pictures by identity) instead of being encoded and written again.

#include <QByteArray>
#include <QImage>
#include <memory>
#include <vector>

struct SavedEdit
{
    std::vector<QByteArray> unknownLayers;
    std::shared_ptr<const QImage> background;
};
