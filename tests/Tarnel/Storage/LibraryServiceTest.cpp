#include "Tarnel/Storage/LibraryService.h"

#include "QuilloryCore/QuilloryError.h"
#include "Tarnel/Storage/EditSideFiles.h"
#include "Tarnel/Storage/FileService.h"
#include "Tarnel/Storage/Screenshot.h"
#include "Tarnel/Storage/ScreenshotStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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
void writeFile(const QString& path, const QByteArray& bytes = "bytes")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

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
    static QStringList sideFilesOnDisk()
    {
        return QDir(EditSideFiles::folder()).entryList(QDir::Files | QDir::Hidden);
    }
    static Screenshot::Fields storedFields(const Screenshot& screenshot)
    {
        ScreenshotStore reopened(storePath());
        for (const Screenshot* stored : reopened.mainContext().fetchAll()) {
            if (stored->id() == screenshot.id())
                return stored->fields();
        }
        return {};
    }

private:
    static void emptyLibrary()
    {
        for (Screenshot* screenshot : context().fetchAll())
            context().remove(screenshot);
        context().save();
        QDir(pictureFolder()).removeRecursively();
        QDir(EditSideFiles::folder()).removeRecursively();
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

TEST_F(LibraryServiceTest, LoadImageReadsThePictureOrGivesNothing)
{
    const QImage image = testImage(64, 48);
    Screenshot* screenshot = LibraryService::add(image);

    EXPECT_EQ(LibraryService::loadImage(*screenshot)->convertToFormat(QImage::Format_RGB32), image);
    QFile::remove(screenshot->filePath());
    EXPECT_EQ(LibraryService::loadImage(*screenshot), std::nullopt);
}

TEST_F(LibraryServiceTest, FavouriteAndRestoreAreSavedAtOnce)
{
    Screenshot* screenshot = LibraryService::add(testImage(8, 8));
    screenshot->setIsTrashed(true);

    LibraryService::toggleFavorite(*screenshot);
    EXPECT_TRUE(storedFields(*screenshot).isFavorite);
    EXPECT_TRUE(storedFields(*screenshot).isTrashed);

    LibraryService::toggleFavorite(*screenshot);
    LibraryService::restore(*screenshot);
    EXPECT_FALSE(storedFields(*screenshot).isFavorite);
    EXPECT_FALSE(storedFields(*screenshot).isTrashed);
}

TEST_F(LibraryServiceTest, DeletionRemovesEverySideFileAndTheRecordWhenThePictureIsGone)
{
    Screenshot* screenshot = LibraryService::add(testImage(8, 8));
    const QUuid id = screenshot->id();
    writeFile(EditSideFiles::originalPath(id));
    writeFile(EditSideFiles::documentPath(id));
    writeFile(EditSideFiles::backgroundPath(id));
    writeFile(EditSideFiles::folder() + QStringLiteral("/other.png"));
    screenshot->setOriginalBackupPath(EditSideFiles::originalPath(id));
    QFile::remove(screenshot->filePath());

    LibraryService::deletePermanently(*screenshot);

    EXPECT_EQ(sideFilesOnDisk(), QStringList{QStringLiteral("other.png")});
    EXPECT_TRUE(context().fetchAll().empty());
    EXPECT_TRUE(ScreenshotStore(storePath()).mainContext().fetchAll().empty());
}

TEST_F(LibraryServiceTest, DeletionRemovesOnlyRegularFilesInTheLibraryFolders)
{
    const QString outside = QDir::homePath() + QStringLiteral("/Documents/keep.png");
    const QString linked = pictureFolder() + QStringLiteral("/link.png");
    writeFile(outside);
    const struct
    {
        QString picture;
        QString original;
    } cases[] = {
        {outside, outside},
        {pictureFolder() + QStringLiteral("/../../Documents/keep.png"),
         EditSideFiles::folder() + QStringLiteral("/../../../../Documents/keep.png")},
        {linked, linked},
    };
    QDir().mkpath(pictureFolder());
    ASSERT_TRUE(QFile::link(outside, linked));
    for (const auto& paths : cases) {
        auto* screenshot = new Screenshot(paths.picture, {}, 1, 1);
        screenshot->setOriginalBackupPath(paths.original);
        context().insert(screenshot);

        LibraryService::deletePermanently(*screenshot);

        EXPECT_TRUE(QFileInfo::exists(outside)) << paths.picture.toStdString();
        EXPECT_TRUE(QFileInfo(linked).isSymLink()) << paths.picture.toStdString();
    }
    EXPECT_TRUE(context().fetchAll().empty());
}

TEST_F(LibraryServiceTest, RevertPutsTheOriginalBackAndRemovesTheSideFiles)
{
    const QImage original = testImage(64, 48);
    Screenshot* screenshot = LibraryService::add(original);
    const QUuid id = screenshot->id();
    ASSERT_TRUE(QDir().mkpath(EditSideFiles::folder()));
    ASSERT_TRUE(QFile::copy(screenshot->filePath(), EditSideFiles::originalPath(id)));
    ASSERT_TRUE(testImage(100, 20).save(screenshot->filePath()));
    writeFile(EditSideFiles::documentPath(id));
    writeFile(EditSideFiles::backgroundPath(id));
    screenshot->setOriginalBackupPath(EditSideFiles::originalPath(id));
    screenshot->setEditedAt(QDateTime::currentDateTimeUtc());
    screenshot->setOriginalWidth(100);
    screenshot->setOriginalHeight(20);
    screenshot->setThumbnailData("edited");

    LibraryService::revert(*screenshot);

    EXPECT_EQ(QImage(screenshot->filePath()).convertToFormat(QImage::Format_RGB32), original);
    EXPECT_TRUE(sideFilesOnDisk().isEmpty());
    const Screenshot::Fields stored = storedFields(*screenshot);
    EXPECT_EQ(stored, screenshot->fields());
    EXPECT_EQ(stored.originalBackupPath, std::nullopt);
    EXPECT_EQ(stored.editedAt, std::nullopt);
    EXPECT_EQ(stored.originalWidth, 64);
    EXPECT_EQ(stored.originalHeight, 48);
    EXPECT_EQ(QImage::fromData(stored.thumbnailData).size(), QSize(64, 48));
}

TEST_F(LibraryServiceTest, RevertWithoutAnOriginalThatLoadsChangesNothing)
{
    Screenshot* screenshot = LibraryService::add(testImage(16, 16));
    const QByteArray picture = contentOf(screenshot->filePath());
    writeFile(EditSideFiles::documentPath(screenshot->id()));
    for (const std::optional<QString>& original :
         {std::optional<QString>(), std::optional(EditSideFiles::originalPath(screenshot->id()))}) {
        screenshot->setOriginalBackupPath(original);
        context().save();
        const Screenshot::Fields before = screenshot->fields();

        LibraryService::revert(*screenshot);

        EXPECT_EQ(screenshot->fields(), before);
        EXPECT_EQ(storedFields(*screenshot), before);
        EXPECT_EQ(contentOf(screenshot->filePath()), picture);
        EXPECT_EQ(sideFilesOnDisk().size(), 1);
    }
}
