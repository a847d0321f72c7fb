#pragma once

// A record's fields with its thumbnail bytes as its store file holds them: records read from a store
// leave the bytes in the file until something reads them.

#include "Tarnel/Storage/Screenshot.h"
#include "Tarnel/Storage/ScreenshotTable.h"

#include <QSqlDatabase>

inline Screenshot::Fields withStoredThumbnail(const Screenshot& record)
{
    Screenshot::Fields fields = record.fields();
    const std::optional<Screenshot::StoredThumbnail> stored = record.storedThumbnail();
    if (fields.thumbnailData || !stored)
        return fields;
    const QString connection = QStringLiteral("test-thumbnail-reader");
    {
        ScreenshotTable::openForReading(connection, stored->databasePath);
        QSqlDatabase database = QSqlDatabase::database(connection, false);
        fields.thumbnailData = ScreenshotTable::selectThumbnail(database, stored->rowId);
    }
    QSqlDatabase::removeDatabase(connection);
    return fields;
}
