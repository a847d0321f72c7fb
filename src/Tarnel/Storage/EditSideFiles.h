#pragma once

// Where the edits of a screenshot are kept so that they stay editable: one flat side folder,
// "Corvane/Originals" in the user's data folder, holding for each edited screenshot, named after
// its id in upper case:
//   <ID>.png             the original picture, a byte copy made before the first saved edit
//   <ID>.json            the edit document (layers and look)
//   <ID>-background.png  the look's own background picture, while the look has one
// The names are built from the id alone, never from text a record or a document holds.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QImage>
#include <QUuid>
#include <memory>
#include <optional>

namespace EditSideFiles {

QString folder();
// The names of the original, the document and the background picture of the screenshot.
QStringList fileNames(const QUuid& id);
QString originalPath(const QUuid& id);
QString documentPath(const QUuid& id);
QString backgroundPath(const QUuid& id);

// The kept original of a screenshot: the file the record names, when it is there, else the side
// folder's original. That file can only hold this screenshot's original, since a revert and a
// deletion remove it; a first save that was killed before the record learnt of it leaves it there,
// with the picture possibly edited already. Nothing when there is neither.
std::optional<QString> keptOriginal(const QUuid& id, const std::optional<QString>& recorded);

// The bytes of the edit document; nothing when it is not a regular file or is larger than any
// document the editor writes (64 MiB), which is not read at all.
std::optional<QByteArray> readDocument(const QUuid& id);

// The look's background picture; nothing when its file is missing or cannot be read.
std::shared_ptr<const QImage> readBackground(const QUuid& id);

// Removes the file when it is a regular file directly in the side folder (or the given one),
// ignoring errors. A record's path of its original comes from the store and could point anywhere:
// anything else stays.
void removeFile(const QString& path, const QString& sideFolder = folder());
// Removes the document and the background picture; the original stays.
void removeEditFiles(const QUuid& id);
// Removes all three files.
void removeAll(const QUuid& id);

} // namespace EditSideFiles
