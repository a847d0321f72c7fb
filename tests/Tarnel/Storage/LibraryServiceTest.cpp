#include "Tarnel/Storage/LibraryService.h"

#include "QuilloryCore/QuilloryError.h"
#include "Tarnel/Storage/FileService.h"
#include "Tarnel/Storage/Screenshot.h"
#include "Tarnel/Storage/ScreenshotStore.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

QString storePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Quillory/Library.sqlite");
}

// Runs one statement on the store file through a connection of its own, as another program would.
void executeOnStore(const QString& statement)
{
    const QString connection = QStringLiteral("test-side-connection");
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        database.setDatabaseName(storePath());
        ASSERT_TRUE(database.open());
        QSqlQuery query(database);
        ASSERT_TRUE(query.exec(statement)) << query.lastError().text().toStdString();
    }
    QSqlDatabase::removeDatabase(connection);
}

QImage testImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
    }
    return image;
}

// Every test starts from an empty library in the shared store and the test's own home.
class LibraryServiceTest : public ::testing::Test
{
protected:
    void SetUp() override { emptyLibrary(); }
    void TearDown() override { emptyLibrary(); }

    static ScreenshotContext& context() { return ScreenshotStore::shared().mainContext(); }
    static QString pictureFolder() { return FileService::shared().saveDirectory(); }
    static QStringList picturesOnDisk()
    {
        return QDir(pictureFolder()).entryList(QDir::Files | QDir::Hidden);
    }

private:
    static void emptyLibrary()
    {
        for (Screenshot* screenshot : context().fetchAll())
            context().remove(screenshot);
        context().save();
        QDir(pictureFolder()).removeRecursively();
    }
};

} // namespace

TEST_F(LibraryServiceTest, AddWritesThePictureThumbnailAndSavedRecord)
{
    const QImage image = testImage(1280, 800);

    const Screenshot* screenshot = LibraryService::add(image);

    ASSERT_EQ(picturesOnDisk().size(), 1);
    EXPECT_EQ(screenshot->filePath(), pictureFolder() + QLatin1Char('/') + picturesOnDisk().first());
    EXPECT_EQ(QImage(screenshot->filePath()).convertToFormat(QImage::Format_RGB32), image);
    EXPECT_EQ(QImage::fromData(screenshot->thumbnailData()).size(), QSize(480, 300));
    EXPECT_EQ(screenshot->originalWidth(), 1280);
    EXPECT_EQ(screenshot->originalHeight(), 800);
    EXPECT_FALSE(screenshot->isFavorite());
    EXPECT_FALSE(screenshot->isTrashed());
    EXPECT_EQ(screenshot->originalBackupPath(), std::nullopt);
    EXPECT_EQ(screenshot->editedAt(), std::nullopt);
    ScreenshotStore reopened(storePath());
    const auto stored = reopened.mainContext().fetchAll();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored.front()->fields(), screenshot->fields());
}

TEST_F(LibraryServiceTest, AddKeepsThePictureAndPendingRecordWhenTheStoreFails)
{
    context().fetchAll();
    executeOnStore(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Screenshot "
                                  "BEGIN SELECT RAISE(ABORT, 'disk is full'); END"));

    try {
        LibraryService::add(testImage(40, 30));
        ADD_FAILURE() << "the store save should have failed";
    } catch (const QuilloryError& error) {
        EXPECT_EQ(error.description(), "disk is full");
    }

    EXPECT_EQ(picturesOnDisk().size(), 1);
    ASSERT_EQ(context().fetchAll().size(), 1u);
    executeOnStore(QStringLiteral("DROP TRIGGER refuse"));
    context().save();
    EXPECT_EQ(ScreenshotStore(storePath()).mainContext().fetchAll().size(), 1u);
}

TEST_F(LibraryServiceTest, AddOfAnUnencodableImageWritesNothing)
{
    EXPECT_THROW(LibraryService::add(QImage()), FileService::FileServiceError);

    EXPECT_TRUE(picturesOnDisk().isEmpty());
    EXPECT_TRUE(context().fetchAll().empty());
}
