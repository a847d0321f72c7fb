/*
 * Builds the names of one screenshot's files in a flat side folder, and finds, reads and removes
 * those files. Background names come from listing the folder or from an edit document, and both
 * pass the same pattern check before a path is made of them. No state is kept between calls, so
 * each one sees the disk as it is then. Removals report nothing back.
 */
#include "EditSideFiles.h"

#include "QuilloryCore/Document/EditDocument.h"
#include "Tarnel/Storage/FileOperations.h"
#include "Tarnel/Storage/ImageFileReader.h"
#include "Tarnel/Storage/PictureDigest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

constexpr QStringView originalSuffix = u".png";
constexpr QStringView documentSuffix = u".json";

QString nameFor(const QUuid& id, QStringView suffix)
{
    return id.toString(QUuid::WithoutBraces).toUpper().append(suffix);
}

QString pathFor(const QUuid& id, QStringView suffix)
{
    return EditSideFiles::folder() + QLatin1Char('/') + nameFor(id, suffix);
}

// The screenshot's background names: the digest form, and the fixed name of earlier versions.
bool isBackgroundName(const QUuid& id, const QString& name)
{
    // The whole rest after the id must fit: "-background.png" passes, and so does "-background-"
    // with 64 lower-case hex digits, but "-background-old.png" does not.
    static const QRegularExpression suffix(QStringLiteral("^-background(-[0-9a-f]{64})?\\.png$"));
    const QString prefix = nameFor(id, {});
    return name.startsWith(prefix) && suffix.match(name.sliced(prefix.size())).hasMatch();
}

QStringList backgroundNames(const QUuid& id, const QString& sideFolder)
{
    QStringList names;
    // The wildcard only narrows the listing, and QDir matches it without regard to case;
    // isBackgroundName decides.
    for (const QString& name : QDir(sideFolder).entryList({nameFor(id, u"-background*.png")}, QDir::Files)) {
        if (isBackgroundName(id, name))
            names << name;
    }
    return names;
}

} // namespace

QString EditSideFiles::folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Corvane/Originals");
}

QStringList EditSideFiles::fileNames(const QUuid& id, const QString& sideFolder)
{
    // The first two names are given whether or not the files exist, the background names only when
    // found in the folder.
    return QStringList{nameFor(id, originalSuffix), nameFor(id, documentSuffix)} +
           backgroundNames(id, sideFolder);
}

QString EditSideFiles::originalPath(const QUuid& id)
{
    return pathFor(id, originalSuffix);
}

QString EditSideFiles::documentPath(const QUuid& id)
{
    return pathFor(id, documentSuffix);
}

QString EditSideFiles::backgroundPath(const QUuid& id, const QByteArray& png)
{
    // The digest has to be 64 lower-case hex digits, or backgroundNames would not find the file
    // again.
    return pathFor(id, QStringLiteral("-background-%1.png").arg(PictureDigest::of(png)));
}

std::optional<QString> EditSideFiles::backgroundPath(const QUuid& id, const EditDocument& document)
{
    const BeautifyRecord::Background& background = document.beautify.background;
    // A name with a slash or with another screenshot's id fails the pattern, so the path stays in
    // the side folder. Whether the file exists is not checked here.
    if (background.kind() != BeautifyRecord::Background::Kind::Image ||
        !isBackgroundName(id, background.name()))
        return std::nullopt;
    return folder() + QLatin1Char('/') + background.name();
}

QStringList EditSideFiles::backgroundPaths(const QUuid& id, const QString& sideFolder)
{
    QStringList paths;
    for (const QString& name : backgroundNames(id, sideFolder))
        paths << sideFolder + QLatin1Char('/') + name;
    return paths;
}

std::optional<QString> EditSideFiles::keptOriginal(const QUuid& id, const std::optional<QString>& recorded)
{
    if (recorded && QFileInfo(*recorded).isFile())
        return recorded;
    const QString original = originalPath(id);
    if (FileOperations::isRegularFileIn(original, folder()))
        return original;
    return std::nullopt;
}

std::optional<QByteArray> EditSideFiles::readDocument(const QUuid& id)
{
    constexpr qint64 maxDocumentSize = qint64(64) << 20;
    QFile file(documentPath(id));
    if (!FileOperations::isRegularFileIn(file.fileName(), folder()) || file.size() > maxDocumentSize ||
        !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // One byte more than the limit is asked for, so that a file that grew after the size check is
    // noticed: 67108864 bytes pass, 67108865 do not.
    const QByteArray bytes = file.read(maxDocumentSize + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > maxDocumentSize)
        return std::nullopt;
    return bytes;
}

std::shared_ptr<const QImage> EditSideFiles::readBackground(const QUuid& id, const EditDocument& document)
{
    const std::optional<QString> path = backgroundPath(id, document);
    std::optional<QImage> picture = path ? ImageFileReader::read(*path) : std::nullopt;
    return picture ? std::make_shared<const QImage>(std::move(*picture)) : nullptr;
}

void EditSideFiles::removeFile(const QString& path, const QString& sideFolder)
{
    if (FileOperations::isRegularFileIn(path, sideFolder))
        FileOperations::removeFile(path);
}

void EditSideFiles::removeBackgrounds(const QUuid& id, const std::optional<QString>& kept)
{
    for (const QString& path : backgroundPaths(id)) {
        // Compared as text, so `kept` must be spelled as backgroundPaths builds it; without a kept
        // path every one differs and goes.
        if (path != kept)
            removeFile(path);
    }
}

void EditSideFiles::removeEditFiles(const QUuid& id)
{
    // The document goes first, so a kill in between leaves stray pictures and not a document that
    // names a missing one.
    removeFile(documentPath(id));
    removeBackgrounds(id);
}

void EditSideFiles::removeAll(const QUuid& id)
{
    removeFile(originalPath(id));
    removeEditFiles(id);
}
