#include "EditSideFiles.h"

#include "Tarnel/Storage/FileOperations.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString pathFor(const QUuid& id, QLatin1StringView suffix)
{
    return EditSideFiles::folder() + QLatin1Char('/') + id.toString(QUuid::WithoutBraces).toUpper() + suffix;
}

} // namespace

QString EditSideFiles::folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Corvane/Originals");
}

QString EditSideFiles::originalPath(const QUuid& id)
{
    return pathFor(id, QLatin1StringView(".png"));
}

QString EditSideFiles::documentPath(const QUuid& id)
{
    return pathFor(id, QLatin1StringView(".json"));
}

QString EditSideFiles::backgroundPath(const QUuid& id)
{
    return pathFor(id, QLatin1StringView("-background.png"));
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

void EditSideFiles::removeFile(const QString& path)
{
    if (FileOperations::isRegularFileIn(path, folder()))
        QFile::remove(path);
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
