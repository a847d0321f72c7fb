#include "EditSideFiles.h"

#include "Tarnel/Storage/FileOperations.h"

#include <QFile>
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
