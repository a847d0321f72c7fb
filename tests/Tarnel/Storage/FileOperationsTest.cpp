#include "Tarnel/Storage/FileOperations.h"

#include "QuilloryCore/QuilloryError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

dev_t deviceOf(const QString& path)
{
    struct stat status
    {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_dev : dev_t(0);
}

class FileOperationsTest : public ::testing::Test
{
protected:
    QString path(const char* name) const { return m_folder.filePath(QLatin1String(name)); }

    QTemporaryDir m_folder;
};

} // namespace

TEST_F(FileOperationsTest, MoveNeverReplacesAFileFolderOrDanglingLink)
{
    writeFile(path("source"), "source");
    writeFile(path("file"), "file");
    QDir().mkdir(path("empty"));
    ASSERT_TRUE(QFile::link(path("missing"), path("dangling")));

    for (const char* taken : {"file", "empty", "dangling"})
        EXPECT_EQ(FileOperations::moveWithoutReplacing(path("source"), path(taken)), std::errc::file_exists);

    EXPECT_EQ(contentOf(path("file")), "file");
    EXPECT_TRUE(QFileInfo(path("empty")).isDir());
    EXPECT_TRUE(QFileInfo(path("dangling")).isSymLink());
    EXPECT_EQ(contentOf(path("source")), "source");
}

TEST_F(FileOperationsTest, MoveTakesFilesAndFoldersToAFreeName)
{
    writeFile(path("file"), "file");
    QDir().mkpath(path("folder/inner"));

    EXPECT_FALSE(FileOperations::moveWithoutReplacing(path("file"), path("moved file")));
    EXPECT_FALSE(FileOperations::moveWithoutReplacing(path("folder"), path("moved folder")));

    EXPECT_EQ(contentOf(path("moved file")), "file");
    EXPECT_TRUE(QFileInfo(path("moved folder/inner")).isDir());
    EXPECT_FALSE(QFileInfo::exists(path("file")));
    EXPECT_FALSE(QFileInfo::exists(path("folder")));
}

TEST_F(FileOperationsTest, MoveCopiesAFileToAnotherFileSystemButNeverAFolder)
{
    QTemporaryDir other(QStringLiteral("/dev/shm/quillory-test-XXXXXX"));
    if (!other.isValid() || deviceOf(other.path()) == deviceOf(m_folder.path()))
        GTEST_SKIP() << "needs a second file system at /dev/shm";
    writeFile(path("file"), "file");
    writeFile(other.filePath(QStringLiteral("taken")), "taken");
    QDir().mkdir(path("folder"));

    EXPECT_EQ(FileOperations::moveWithoutReplacing(path("file"), other.filePath(QStringLiteral("taken"))),
              std::errc::file_exists);
    EXPECT_FALSE(FileOperations::moveWithoutReplacing(path("file"), other.filePath(QStringLiteral("file"))));
    EXPECT_EQ(FileOperations::moveWithoutReplacing(path("folder"), other.filePath(QStringLiteral("folder"))),
              std::errc::cross_device_link);

    EXPECT_EQ(contentOf(other.filePath(QStringLiteral("file"))), "file");
    EXPECT_EQ(contentOf(other.filePath(QStringLiteral("taken"))), "taken");
    EXPECT_FALSE(QFileInfo::exists(path("file")));
    EXPECT_TRUE(QFileInfo(path("folder")).isDir());
    EXPECT_EQ(QDir(other.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 2);
}

TEST_F(FileOperationsTest, WritesAndCopiesReplaceTheTargetWhole)
{
    writeFile(path("target"), "old content that is longer");
    QByteArray large(3 << 20, '\0');
    for (qsizetype i = 0; i < large.size(); ++i)
        large[i] = char(i * 7);
    writeFile(path("large"), large);

    FileOperations::writeAtomically(path("target"), "new");
    EXPECT_EQ(contentOf(path("target")), "new");
    FileOperations::copyAtomically(path("large"), path("target"));
    EXPECT_EQ(contentOf(path("target")), large);
    EXPECT_EQ(QDir(m_folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST_F(FileOperationsTest, FailedWritesAndCopiesThrowAndKeepTheTarget)
{
    writeFile(path("target"), "old");
    QDir().mkdir(path("folder"));

    EXPECT_THROW(FileOperations::writeAtomically(path("folder"), "new"), QuilloryError);
    EXPECT_THROW(FileOperations::writeAtomically(path("missing/target"), "new"), QuilloryError);
    EXPECT_THROW(FileOperations::copyAtomically(path("missing"), path("target")), QuilloryError);
    EXPECT_EQ(contentOf(path("target")), "old");
    EXPECT_TRUE(QFileInfo(path("folder")).isDir());
}

TEST_F(FileOperationsTest, RegularFileInFolderIsOnlyAFileDirectlyInIt)
{
    QDir().mkpath(path("folder/sub"));
    writeFile(path("folder/file"), "x");
    writeFile(path("folder/sub/file"), "x");
    writeFile(path("outside"), "x");
    ASSERT_TRUE(QFile::link(path("outside"), path("folder/link")));
    const QString folder = path("folder");

    EXPECT_TRUE(FileOperations::isRegularFileIn(path("folder/file"), folder));
    EXPECT_TRUE(FileOperations::isRegularFileIn(path("folder/sub/../file"), folder));
    for (const char* other :
         {"folder/sub/file", "folder/sub", "folder/link", "folder/missing", "outside", "folder/../outside"})
        EXPECT_FALSE(FileOperations::isRegularFileIn(path(other), folder)) << other;
    EXPECT_FALSE(FileOperations::isRegularFileIn(path("folder/file"), path("missing")));
}
