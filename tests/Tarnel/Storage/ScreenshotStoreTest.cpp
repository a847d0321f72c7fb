/*
 * Runs the store against real SQLite files in a temporary folder. Tests of saving write through
 * one ScreenshotStore and open another on the same path, so that what they compare came out of the
 * file and not out of memory; they must save the context before they reopen. Where a test needs an
 * older library, a refused statement or a wrong version, a side connection changes the file behind
 * the store's back. One test goes below the store, to the transactions of ScreenshotTable.
 */
#include "Tarnel/Storage/ScreenshotStore.h"

#include "QuilloryCore/QuilloryError.h"
#include "Support/StoredThumbnail.h"
#include "Tarnel/Storage/Screenshot.h"
#include "Tarnel/Storage/ScreenshotTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Runs one statement on the store file through a connection of its own, as another program would.
void executeOnFile(const QString& path, const QString& statement)
{
    const QString connection = QStringLiteral("test-side-connection");
    {
        // The database and query objects have to be gone before removeDatabase, which otherwise
        // finds the connection in use; the block ends their life. Removing the name lets the next
        // call use it again.
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        database.setDatabaseName(path);
        ASSERT_TRUE(database.open());
        QSqlQuery query(database);
        ASSERT_TRUE(query.exec(statement)) << query.lastError().text().toStdString();
    }
    QSqlDatabase::removeDatabase(connection);
}

QDateTime utc(int year, int month, int day, int hour, int minute, int second, int millisecond)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, millisecond), QTimeZone::utc());
}

// Gives each column of the Screenshot table a value other than its default, so that a column lost
// on the way shows up. The times have milliseconds, the path has characters outside ASCII, and the
// thumbnail has a zero byte inside, which its explicit length of 4 keeps.
Screenshot::Fields editedFields()
{
    return {.id = QUuid::fromString(QStringLiteral("6f1c2a9e-8d3b-4c5e-9a7f-0b1c2d3e4f50")),
            .createdAt = utc(2025, 3, 7, 9, 15, 2, 345),
            .filePath = QStringLiteral("/home/u/Bilder/Quillory/Überblick ✓ (2).png"),
            .thumbnailData = QByteArray("\xff\xd8\x00\xff", 4),
            .originalWidth = 5120,
            .originalHeight = 2880,
            .isFavorite = true,
            .isTrashed = true,
            .originalBackupPath = QStringLiteral("/home/u/.local/share/Corvane/Originals/X.png"),
            .editedAt = utc(2025, 3, 8, 10, 0, 0, 1)};
}

// A record fetched from the file answers nullopt for its thumbnail, so its fields alone would not
// equal the saved ones; withStoredThumbnail gives the fields with the bytes in place.
std::vector<Screenshot::Fields> fieldsOf(const std::vector<Screenshot*>& records)
{
    std::vector<Screenshot::Fields> fields;
    for (const Screenshot* record : records)
        fields.push_back(withStoredThumbnail(*record));
    return fields;
}

class ScreenshotStoreTest : public ::testing::Test
{
protected:
    // The Quillory folder is not made here: opening a ScreenshotStore creates it, and the tests
    // that need it before any store is open make it themselves.
    QString databasePath() const { return m_data.path() + QStringLiteral("/Quillory/Library.sqlite"); }

    QTemporaryDir m_data;
};

} // namespace

TEST_F(ScreenshotStoreTest, SavedRecordsReadBackIntactAfterReopening)
{
    auto store = std::make_unique<ScreenshotStore>(databasePath());
    auto* edited = new Screenshot(editedFields());
    auto* plain = new Screenshot(Screenshot::Fields{.createdAt = utc(2025, 3, 9, 0, 0, 0, 0)});
    store->mainContext().insert(edited);
    store->mainContext().insert(plain);
    store->mainContext().save();
    // These changes come after a save, so the second save has to update stored rows, with one
    // value set to a null string and one cleared to nullopt.
    plain->setIsFavorite(true);
    plain->setOriginalBackupPath(QString());
    edited->setEditedAt(std::nullopt);
    store->mainContext().save();
    // Copied while the first store lives, and in the order fetchAll gives, newest first: plain is
    // from 9 March, edited from 7 March.
    const std::vector<Screenshot::Fields> expected = {plain->fields(), edited->fields()};

    // The new store is built before the assignment destroys the old one, so both have the file
    // open for a moment.
    store = std::make_unique<ScreenshotStore>(databasePath());

    EXPECT_EQ(fieldsOf(store->mainContext().fetchAll()), expected);
}

TEST_F(ScreenshotStoreTest, FailedSaveKeepsChangesPendingForTheNextSave)
{
    auto store = std::make_unique<ScreenshotStore>(databasePath());
    ScreenshotContext& context = store->mainContext();
    auto* first = new Screenshot(Screenshot::Fields{.createdAt = utc(2025, 1, 1, 0, 0, 0, 0)});
    context.insert(first);
    context.save();
    // The trigger refuses updates and lets inserts through, so the next save holds one change that
    // could succeed, the new row, and one that fails, the edit of first.
    executeOnFile(databasePath(), QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON Screenshot "
                                                 "BEGIN SELECT RAISE(ABORT, 'disk is full'); END"));
    auto* second = new Screenshot(Screenshot::Fields{.createdAt = utc(2025, 1, 2, 0, 0, 0, 0)});
    context.insert(second);
    first->setIsTrashed(true);

    try {
        context.save();
        ADD_FAILURE() << "the save should have failed";
    } catch (const QuilloryError& error) {
        EXPECT_EQ(error.description(), "disk is full");
    }
    executeOnFile(databasePath(), QStringLiteral("DROP TRIGGER refuse"));
    context.save();
    const std::vector<Screenshot::Fields> expected = {second->fields(), first->fields()};
    store = std::make_unique<ScreenshotStore>(databasePath());

    // Had the failed save kept its insert, second could be here twice; had it dropped its pending
    // changes, second or the trashed mark would be missing.
    EXPECT_EQ(fieldsOf(store->mainContext().fetchAll()), expected);
    EXPECT_TRUE(expected[1].isTrashed);
}

TEST_F(ScreenshotStoreTest, FetchesGiveTheSameRecordsNewestFirstWithRepeatedIds)
{
    {
        ScreenshotStore store(databasePath());
        // Inserted as 2, 3, 1, which is neither the expected order nor its reverse.
        for (int day : {2, 3, 1})
            store.mainContext().insert(
                new Screenshot(Screenshot::Fields{.createdAt = utc(2025, 1, day, 0, 0, 0, 0)}));
        store.mainContext().save();
    }
    ScreenshotStore store(databasePath());
    ScreenshotContext& context = store.mainContext();
    const std::vector<Screenshot*> first = context.fetchAll();
    ASSERT_EQ(first.size(), 3u);
    // A second record with the id of first[0]: the id does not identify a row, so both have to
    // stay, in the fetch and in the file.
    auto* newest =
        new Screenshot(Screenshot::Fields{.id = first[0]->id(), .createdAt = utc(2025, 1, 4, 0, 0, 0, 0)});
    context.insert(newest);

    const std::vector<Screenshot*> second = context.fetchAll();

    // Pointers are compared, so the second fetch must hand out the very objects of the first, and
    // the unsaved record takes its place by date.
    EXPECT_EQ(second, (std::vector<Screenshot*>{newest, first[0], first[1], first[2]}));
    EXPECT_EQ(first[0]->createdAt(), utc(2025, 1, 3, 0, 0, 0, 0));
    EXPECT_EQ(first[2]->createdAt(), utc(2025, 1, 1, 0, 0, 0, 0));
    context.save();
    EXPECT_EQ(ScreenshotStore(databasePath()).mainContext().fetchAll().size(), 4u);
}

TEST_F(ScreenshotStoreTest, RemovedRecordsLeaveTheStoreWhenSaved)
{
    auto store = std::make_unique<ScreenshotStore>(databasePath());
    ScreenshotContext& context = store->mainContext();
    auto* kept = new Screenshot(QStringLiteral("/kept.png"), {}, 1, 1);
    auto* removed = new Screenshot(QStringLiteral("/removed.png"), {}, 1, 1);
    auto* neverSaved = new Screenshot(QStringLiteral("/never.png"), {}, 1, 1);
    context.insert(kept);
    context.insert(removed);
    context.save();
    context.insert(neverSaved);

    context.remove(removed);
    // This record has no row yet, so removing it must also cancel its pending insert, or the save
    // below would write it.
    context.remove(neverSaved);

    EXPECT_EQ(context.fetchAll(), std::vector<Screenshot*>{kept});
    context.save();
    store = std::make_unique<ScreenshotStore>(databasePath());
    const std::vector<Screenshot*> stored = store->mainContext().fetchAll();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]->filePath(), "/kept.png");
}

TEST_F(ScreenshotStoreTest, LiveListsHearOfInsertsAssignmentsAndRemovals)
{
    ScreenshotStore store(databasePath());
    ScreenshotContext& context = store.mainContext();
    QSignalSpy changed(&context, &ScreenshotContext::recordsChanged);
    auto* shot = new Screenshot;

    context.insert(shot);
    context.save();
    shot->setIsFavorite(shot->isFavorite());
    context.remove(shot);
    shot->setIsTrashed(true);

    // One each for the insert, the assignment of an unchanged value and the removal; the save and
    // the assignment after the removal add none.
    EXPECT_EQ(changed.count(), 3);
}

// Thumbnails as large as a library's, spread over several overflow pages of each row.
QByteArray thumbnailBytes(char fill)
{
    return QByteArray(48 * 1024, fill);
}

// Lists each schema entry in name order, so two lists compare whatever order the entries were made
// in, and then the Metadata values, which include the schema version. An index that SQLite makes
// by itself, as for Metadata's primary key, has no SQL and ends at the colon.
QStringList storeSchema(const QString& path)
{
    const QString connection = QStringLiteral("test-schema-reader");
    QStringList schema;
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        database.setDatabaseName(path);
        EXPECT_TRUE(database.open());
        QSqlQuery query(QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY name"), database);
        while (query.next())
            schema << query.value(0).toString() + ' ' + query.value(1).toString() + ": " +
                          query.value(2).toString();
        query.exec(QStringLiteral("SELECT value FROM Metadata"));
        while (query.next())
            schema << query.value(0).toString();
    }
    QSqlDatabase::removeDatabase(connection);
    return schema;
}

TEST_F(ScreenshotStoreTest, ALibraryFromBeforeTheRecordIndexOpensWithEveryRowAndThumbnail)
{
    // Either the index is added, or, when it cannot be, the records are read from the table.
    for (const bool indexCanBeMade : {true, false}) {
        // Each pass starts with nothing. This deletes the temporary folder itself, so mkpath has
        // to make it again too.
        QDir(m_data.path()).removeRecursively();
        QDir().mkpath(m_data.path() + QStringLiteral("/Quillory"));
        executeOnFile(databasePath(), QStringLiteral(R"(CREATE TABLE Screenshot (
    id TEXT NOT NULL,
    createdAt INTEGER NOT NULL,
    filePath TEXT NOT NULL DEFAULT '',
    thumbnailData BLOB NOT NULL DEFAULT x'',
    originalWidth INTEGER NOT NULL DEFAULT 0,
    originalHeight INTEGER NOT NULL DEFAULT 0,
    isFavorite INTEGER NOT NULL DEFAULT 0,
    isTrashed INTEGER NOT NULL DEFAULT 0,
    originalBackupPath TEXT,
    editedAt INTEGER))"));
        executeOnFile(databasePath(), QStringLiteral("CREATE TABLE Metadata (key TEXT PRIMARY KEY NOT NULL, "
                                                     "value TEXT NOT NULL)"));
        executeOnFile(databasePath(),
                      QStringLiteral("INSERT INTO Metadata (key, value) VALUES ('schemaVersion', '1.0.0')"));
        // SQLite keeps tables and indexes under one set of names, so a table with the index's name
        // makes CREATE INDEX fail.
        if (!indexCanBeMade)
            executeOnFile(databasePath(), QStringLiteral("CREATE TABLE ScreenshotWithoutThumbnail (x)"));
        std::vector<Screenshot::Fields> expected;
        for (int i = 0; i < 3; ++i) {
            // All three rows have the same id. Row 0 is from 7 March with an edit time, row 1 from
            // 6 March and trashed, row 2 from 5 March with an empty thumbnail; the falling dates
            // put expected in fetch order.
            Screenshot::Fields fields = editedFields();
            fields.createdAt = fields.createdAt.addDays(-i);
            fields.thumbnailData = i == 2 ? QByteArray("") : thumbnailBytes(char('a' + i));
            fields.isTrashed = i == 1;
            fields.editedAt = i == 0 ? fields.editedAt : std::nullopt;
            // Each arg call fills the lowest numbers left, so the calls must follow the columns:
            // the id takes %1, the time %2, then path and thumbnail %3 and %4 together. %7 has no
            // quotes, so that NULL stays a NULL and does not become text.
            executeOnFile(
                databasePath(),
                QStringLiteral(
                    "INSERT INTO Screenshot VALUES ('%1', %2, '%3', x'%4', 5120, 2880, 1, %5, '%6', %7)")
                    .arg(fields.id.toString(QUuid::WithoutBraces))
                    .arg(fields.createdAt.toMSecsSinceEpoch())
                    .arg(fields.filePath, QString::fromLatin1(fields.thumbnailData->toHex()))
                    .arg(int(fields.isTrashed))
                    .arg(*fields.originalBackupPath,
                         fields.editedAt ? QString::number(fields.editedAt->toMSecsSinceEpoch())
                                         : QStringLiteral("NULL")));
            expected.push_back(fields);
        }
        const QStringList schemaBefore = storeSchema(databasePath());

        ScreenshotStore store(databasePath());
        const std::vector<Screenshot*> records = store.mainContext().fetchAll();

        EXPECT_EQ(fieldsOf(records), expected) << "index made: " << indexCanBeMade;
        EXPECT_EQ(records[0]->thumbnailData(), std::nullopt) << "left in the file";
        QStringList schemaAfter = storeSchema(databasePath());
        // removeIf returns how many lines it took out, and what remains must equal the list from
        // before. The blocking table's line starts with its type, table, so it stays in both
        // lists.
        const qsizetype indexes = schemaAfter.removeIf([](const QString& line) {
            return line.startsWith(QStringLiteral("index ScreenshotWithoutThumbnail:"));
        });
        EXPECT_EQ(indexes, indexCanBeMade ? 1 : 0);
        EXPECT_EQ(schemaAfter, schemaBefore) << "tables and version stay";
    }
}

TEST_F(ScreenshotStoreTest, SavingARecordWritesItsThumbnailOnlyWhenBytesWereAssigned)
{
    struct Case
    {
        const char* name;
        // With nullopt the setter is not called, which differs from assigning empty bytes: the
        // first must keep the stored thumbnail, the second must erase it.
        std::optional<QByteArray> assigned;
        QByteArray stored;
    };
    const Case cases[] = {
        {"never read", std::nullopt, thumbnailBytes('s')},
        {"new bytes", thumbnailBytes('n'), thumbnailBytes('n')},
        {"emptied", QByteArray(), QByteArray("")},
    };
    for (const Case& c : cases) {
        QFile::remove(databasePath());
        {
            ScreenshotStore store(databasePath());
            store.mainContext().insert(
                new Screenshot(Screenshot::Fields{.thumbnailData = thumbnailBytes('s')}));
            store.mainContext().save();
        }
        {
            ScreenshotStore store(databasePath());
            Screenshot* record = store.mainContext().fetchAll().front();
            if (c.assigned)
                record->setThumbnailData(*c.assigned);
            // Makes every case save an update of the row. In the first, no bytes were assigned to
            // the record, so an update that wrote the thumbnail column regardless would lose the
            // stored ones.
            record->setIsFavorite(true);
            store.mainContext().save();
        }

        ScreenshotStore store(databasePath());
        const Screenshot::Fields stored = withStoredThumbnail(*store.mainContext().fetchAll().front());

        EXPECT_EQ(stored.thumbnailData, c.stored) << c.name;
        EXPECT_TRUE(stored.isFavorite) << c.name;
    }
}

// A commit that is not synced still ends up in the store file itself, and leaves the connection's
// own settings as they were, whether it commits or fails.
TEST_F(ScreenshotStoreTest, RebuildableCommitsReachTheStoreFileInTheBackgroundAndRestoreTheSettings)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(databasePath()).path()));
    const QString connection = QStringLiteral("test-rebuildable");
    ScreenshotTable::open(connection, databasePath());
    {
        QSqlDatabase database = QSqlDatabase::database(connection);
        const auto setting = [&](const char* name) {
            QSqlQuery query(database);
            query.exec(QStringLiteral("PRAGMA %1").arg(QLatin1String(name)));
            return query.next() ? query.value(0).toInt() : -1;
        };
        const int synchronous = setting("synchronous");
        const int autoCheckpoint = setting("wal_autocheckpoint");
        const auto insertRecord = [&] { ScreenshotTable::insert(database, editedFields()); };

        ScreenshotTable::transact(database, insertRecord, ScreenshotTable::Durability::Rebuildable);
        // The insert runs before the throw, so the transaction has something to roll back, and the
        // exception has to come through to the caller.
        EXPECT_THROW(ScreenshotTable::transact(
                         database,
                         [&] {
                             insertRecord();
                             throw QuilloryError(QStringLiteral("refused"));
                         },
                         ScreenshotTable::Durability::Rebuildable),
                     QuilloryError);

        EXPECT_EQ(setting("synchronous"), synchronous);
        EXPECT_EQ(setting("wal_autocheckpoint"), autoCheckpoint);
        // A copy of the file alone, without its write-ahead log, holds only what was copied into it.
        const QString copy = m_data.path() + QStringLiteral("/copy.sqlite");
        // Polls, since the log may be copied into the store file only after transact has returned.
        // Exactly one row is awaited: the committed one, without the refused one.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            // QFile::copy does not overwrite, and a log left beside an earlier copy could be read
            // as part of the new one.
            for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
                QFile::remove(copy + suffix);
            QFile::copy(databasePath(), copy);
            std::size_t rows = 0;
            try {
                ScreenshotTable::readFrom(
                    copy, [&](QSqlDatabase& copied) { rows = ScreenshotTable::selectAll(copied).size(); });
            } catch (const QuilloryError&) {
                // Not even the table is in the file yet.
            }
            return rows == 1;
        }));
    }
    QSqlDatabase::removeDatabase(connection);
}

TEST_F(ScreenshotStoreTest, OpeningAStoreThatCannotBeUsedThrowsItsReason)
{
    QFile::remove(databasePath());
    {
        // Creates the file with its Metadata row, which the update below needs; the block closes
        // the store first.
        ScreenshotStore store(databasePath());
    }
    executeOnFile(databasePath(), QStringLiteral("UPDATE Metadata SET value = '2.0.0'"));
    const QString notADatabase = m_data.path() + QStringLiteral("/notes.sqlite");
    QFile garbage(notADatabase);
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    // The file must not be empty, because SQLite takes an empty file for a new database.
    garbage.write(QByteArray(4096, 'x'));
    garbage.close();
    // The last path uses the file just written as if it were a folder, so the folder cannot be
    // created.
    const std::pair<QString, QString> cases[] = {
        {databasePath(), QStringLiteral("The library store has schema version \"2.0.0\", but this version of "
                                        "Quillory reads 1.0.0.")},
        {notADatabase, QStringLiteral("file is not a database")},
        {notADatabase + QStringLiteral("/Library.sqlite"),
         QStringLiteral("The folder \"%1\" couldn't be created.").arg(notADatabase)},
    };

    for (const auto& [path, reason] : cases) {
        try {
            ScreenshotStore store(path);
            ADD_FAILURE() << "opened " << path.toStdString();
        } catch (const QuilloryError& error) {
            EXPECT_EQ(error.description(), reason);
        }
    }
}

TEST(ScreenshotStoreDeathTest, SharedStoreThatCannotBeOpenedEndsTheProgram)
{
    // In this style the child process runs the test again from its start, so it makes its own
    // folder and store, and data.path() in the statement is the child's.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QTemporaryDir data;
    const QString path = data.path() + QStringLiteral("/Quillory/Library.sqlite");
    {
        ScreenshotStore store(path);
    }
    executeOnFile(path, QStringLiteral("UPDATE Metadata SET value = '0.9.0'"));

    // The statement runs in the child, so neither the changed environment nor the exit touches
    // this process. The matcher sees all of the child's stderr, where other lines may come first,
    // so only the end is compared.
    EXPECT_EXIT(
        {
            qputenv("XDG_DATA_HOME", data.path().toUtf8());
            ScreenshotStore::shared();
        },
        ::testing::ExitedWithCode(1),
        ::testing::EndsWith(
            "Failed to create ModelContainer: The library store has schema version \"0.9.0\", "
            "but this version of Quillory reads 1.0.0.\n"));
}
