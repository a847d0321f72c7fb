#pragma once

// Where the edits of a screenshot are kept so that they stay editable: one flat side folder,
// "Corvane/Originals" in the user's data folder, holding for each edited screenshot, named after
// its id in upper case:
//   <ID>.png             the original picture, a byte copy made before the first saved edit
//   <ID>.json            the edit document (layers and look)
//   <ID>-background-<digest>.png
//                        the look's own background picture, while the look has one: each picture
//                        under a name of its own (the SHA-256 of its first PNG bytes), which the
//                        document names. So the document alone decides which picture its look has:
//                        a save writes the new picture beside the old one and removes the old one
//                        only once the document names the new one; the launch removes those that no
//                        document names (EditRepair). Earlier versions wrote one fixed name,
//                        <ID>-background.png, which documents of theirs still name.
// The names are built from the id alone, never from text a record or a document holds: a name a
// document holds is used only when it is one of these.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QImage>
#include <QUuid>
#include <memory>
#include <optional>

struct EditDocument;

namespace EditSideFiles {

QString folder();
// The names of the original, the document and the background pictures of the screenshot in the
// side folder (or the given one).
QStringList fileNames(const QUuid& id, const QString& sideFolder = folder());
QString originalPath(const QUuid& id);
QString documentPath(const QUuid& id);
// Where the background picture of these PNG bytes is written.
QString backgroundPath(const QUuid& id, const QByteArray& png);
// The background picture the document names, when it names one of the screenshot's.
std::optional<QString> backgroundPath(const QUuid& id, const EditDocument& document);
// The background pictures of the screenshot that lie in the side folder (or the given one).
QStringList backgroundPaths(const QUuid& id, const QString& sideFolder = folder());

// The kept original of a screenshot: the file the record names, when it is there, else the side
// folder's original. That file can only hold this screenshot's original, since a revert and a
// deletion remove it; a first save that was killed before the record learnt of it leaves it there,
// with the picture possibly edited already. Nothing when there is neither.
std::optional<QString> keptOriginal(const QUuid& id, const std::optional<QString>& recorded);

// The bytes of the edit document; nothing when it is not a regular file or is larger than any
// document the editor writes (64 MiB), which is not read at all.
std::optional<QByteArray> readDocument(const QUuid& id);

// The background picture the document names; nothing when it names none of the screenshot's, or
// its file is missing or cannot be read.
std::shared_ptr<const QImage> readBackground(const QUuid& id, const EditDocument& document);

// Removes the file when it is a regular file directly in the side folder (or the given one),
// ignoring errors. A record's path of its original comes from the store and could point anywhere:
// anything else stays.
void removeFile(const QString& path, const QString& sideFolder = folder());
// Removes the screenshot's background pictures but the one at `kept`.
void removeBackgrounds(const QUuid& id, const std::optional<QString>& kept = std::nullopt);
// Removes the document and the background pictures; the original stays.
void removeEditFiles(const QUuid& id);
// Removes all of them.
void removeAll(const QUuid& id);

} // namespace EditSideFiles
