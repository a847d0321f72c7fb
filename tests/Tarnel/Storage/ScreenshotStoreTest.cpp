#include <memory>

#include <QFile>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "QuilloryCore/QuilloryError.h"
#include "Tarnel/Storage/Screenshot.h"
#include "Tarnel/Storage/ScreenshotStore.h"

namespace {

// Runs one statement on the store file through a connection of its own, as another program would.
void executeOnFile(const QString& path, const QString& statement)
{
    const QString connection = QStringLiteral("test-side-connection");
    {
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

std::vector<Screenshot::Fields> fieldsOf(const std::vector<Screenshot*>& records)
{
    std::vector<Screenshot::Fields> fields;
    for (const Screenshot* record : records)
        fields.push_back(record->fields());
    return fields;
}

class ScreenshotStoreTest : public ::testing::Test
{
protected:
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
    plain->setIsFavorite(true);
    plain->setOriginalBackupPath(QString());
    edited->setEditedAt(std::nullopt);
    store->mainContext().save();
    const std::vector<Screenshot::Fields> expected = {plain->fields(), edited->fields()};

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

    EXPECT_EQ(fieldsOf(store->mainContext().fetchAll()), expected);
    EXPECT_TRUE(expected[1].isTrashed);
}

TEST_F(ScreenshotStoreTest, FetchesGiveTheSameRecordsNewestFirstWithRepeatedIds)
{
    {
        ScreenshotStore store(databasePath());
        for (int day : {2, 3, 1})
            store.mainContext().insert(
                new Screenshot(Screenshot::Fields{.createdAt = utc(2025, 1, day, 0, 0, 0, 0)}));
        store.mainContext().save();
    }
    ScreenshotStore store(databasePath());
    ScreenshotContext& context = store.mainContext();
    const std::vector<Screenshot*> first = context.fetchAll();
    ASSERT_EQ(first.size(), 3u);
    auto* newest =
        new Screenshot(Screenshot::Fields{.id = first[0]->id(), .createdAt = utc(2025, 1, 4, 0, 0, 0, 0)});
    context.insert(newest);

    const std::vector<Screenshot*> second = context.fetchAll();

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

    EXPECT_EQ(changed.count(), 3);
}

TEST_F(ScreenshotStoreTest, OpeningAStoreThatCannotBeUsedThrowsItsReason)
{
    QFile::remove(databasePath());
    {
        ScreenshotStore store(databasePath());
    }
    executeOnFile(databasePath(), QStringLiteral("UPDATE Metadata SET value = '2.0.0'"));
    const QString notADatabase = m_data.path() + QStringLiteral("/notes.sqlite");
    QFile garbage(notADatabase);
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray(4096, 'x'));
    garbage.close();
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
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QTemporaryDir data;
    const QString path = data.path() + QStringLiteral("/Quillory/Library.sqlite");
    {
        ScreenshotStore store(path);
    }
    executeOnFile(path, QStringLiteral("UPDATE Metadata SET value = '0.9.0'"));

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
