#pragma once

// The shared library store of the test's own home: emptied between tests, and made to refuse its
// writes as a full disk would.

#include "Tarnel/Storage/EditSideFiles.h"
#include "Tarnel/Storage/FileService.h"
#include "Tarnel/Storage/Screenshot.h"
#include "Tarnel/Storage/ScreenshotStore.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <gtest/gtest.h>

inline QString testStorePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Quillory/Library.sqlite");
}

// Runs one statement on the store file through a connection of its own, as another program would.
inline void executeOnStore(const QString& statement)
{
    const QString connection = QStringLiteral("test-side-connection");
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        database.setDatabaseName(testStorePath());
        ASSERT_TRUE(database.open());
        QSqlQuery query(database);
        ASSERT_TRUE(query.exec(statement)) << query.lastError().text().toStdString();
    }
    QSqlDatabase::removeDatabase(connection);
}

// Removes every record, picture and side file of the shared store.
inline void emptyTestLibrary()
{
    ScreenshotContext& context = ScreenshotStore::shared().mainContext();
    for (Screenshot* screenshot : context.fetchAll())
        context.remove(screenshot);
    context.save();
    QDir(FileService::shared().saveDirectory()).removeRecursively();
    QDir(EditSideFiles::folder()).removeRecursively();
}

// While it lives, every save that makes that change ("UPDATE" or "DELETE") to a stored record (or
// only to the given one) fails with "disk is full".
class StoreRefusing
{
public:
    StoreRefusing(const char* change, const Screenshot* only)
    {
        // The store reads its file on the first fetch; the trigger must not be read as a record.
        ScreenshotStore::shared().mainContext().fetchAll();
        const QString condition =
            only ? QStringLiteral("WHEN OLD.id = '%1' ").arg(only->id().toString(QUuid::WithoutBraces))
                 : QString();
        executeOnStore(QStringLiteral("CREATE TRIGGER refuseChanges BEFORE %1 ON Screenshot %2"
                                      "BEGIN SELECT RAISE(ABORT, 'disk is full'); END")
                           .arg(QLatin1String(change), condition));
    }
    ~StoreRefusing() { executeOnStore(QStringLiteral("DROP TRIGGER refuseChanges")); }
    StoreRefusing(const StoreRefusing&) = delete;
    StoreRefusing& operator=(const StoreRefusing&) = delete;
};

class StoreRefusingUpdates : public StoreRefusing
{
public:
    explicit StoreRefusingUpdates(const Screenshot* only = nullptr) : StoreRefusing("UPDATE", only) {}
};

class StoreRefusingDeletions : public StoreRefusing
{
public:
    explicit StoreRefusingDeletions(const Screenshot* only = nullptr) : StoreRefusing("DELETE", only) {}
};
