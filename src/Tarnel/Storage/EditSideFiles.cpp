#include "EditSideFiles.h"

#include "Tarnel/Storage/FileOperations.h"
#include "Tarnel/Storage/ImageFileReader.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const QLatin1StringView originalSuffix(".png");
const QLatin1StringView documentSuffix(".json");
const QLatin1StringView backgroundSuffix("-background.png");

QString nameFor(const QUuid& id, QLatin1StringView suffix)
{
    return id.toString(QUuid::WithoutBraces).toUpper() + suffix;
}

QString pathFor(const QUuid& id, QLatin1StringView suffix)
{
    return EditSideFiles::folder() + QLatin1Char('/') + nameFor(id, suffix);
}

} // namespace

QString EditSideFiles::folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Corvane/Originals");
}

QStringList EditSideFiles::fileNames(const QUuid& id)
{
    return {nameFor(id, originalSuffix), nameFor(id, documentSuffix), nameFor(id, backgroundSuffix)};
}

QString EditSideFiles::originalPath(const QUuid& id)
{
    return pathFor(id, originalSuffix);
}

QString EditSideFiles::documentPath(const QUuid& id)
{
    return pathFor(id, documentSuffix);
}

QString EditSideFiles::backgroundPath(const QUuid& id)
{
    return pathFor(id, backgroundSuffix);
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
    const QByteArray bytes = file.read(maxDocumentSize + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > maxDocumentSize)
        return std::nullopt;
    return bytes;
}

std::shared_ptr<const QImage> EditSideFiles::readBackground(const QUuid& id)
{
    std::optional<QImage> picture = ImageFileReader::read(backgroundPath(id));
    return picture ? std::make_shared<const QImage>(std::move(*picture)) : nullptr;
}

void EditSideFiles::removeFile(const QString& path, const QString& sideFolder)
{
    if (FileOperations::isRegularFileIn(path, sideFolder))
        FileOperations::removeFile(path);
}

void EditSideFiles::removeEditFiles(const QUuid& id)
{
    removeFile(documentPath(id));
    removeFile(backgroundPath(id));
}

void EditSideFiles::removeAll(const QUuid& id)
{
    removeFile(originalPath(id));
    removeEditFiles(id);
}
