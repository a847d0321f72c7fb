/*
 * Checks the file operations that storage rests on: moves that do not replace, atomic writes and
 * copies, staged files, and the names of temporary files. Each test works in its own temporary
 * folder and compares contents and folder listings before and after a call. Listings include
 * hidden files where a leftover temporary file would matter. InjectedFaults stands in for a full
 * disk, a failing sync and short writes, and records the order of naming and syncing; it is
 * created after the setup files are written, so that they are not affected.
 */
#include "Tarnel/Storage/FileOperations.h"

#include "InjectedFaults.h"
#include "QuilloryCore/QuilloryError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// A file that cannot be opened reads as empty, so comparing with non-empty text also proves that
// the file exists.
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

// Gives 0 when the path cannot be examined, so two failures would compare as the same device.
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

// A plain rename would replace the file and the dangling link. A check with exists() would not
// help for the link, since it follows the link and reports the name as free.
TEST_F(FileOperationsTest, MoveNeverReplacesAFileFolderOrDanglingLink)
{
    writeFile(path("source"), "source");
    writeFile(path("file"), "file");
    QDir().mkdir(path("empty"));
    ASSERT_TRUE(QFile::link(path("missing"), path("dangling")));

    // One source serves all three attempts, so each refusal must also leave it in place for the
    // next.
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

    // The result is an error code, and false means that no error occurred.
    EXPECT_FALSE(FileOperations::moveWithoutReplacing(path("file"), path("moved file")));
    EXPECT_FALSE(FileOperations::moveWithoutReplacing(path("folder"), path("moved folder")));

    EXPECT_EQ(contentOf(path("moved file")), "file");
    EXPECT_TRUE(QFileInfo(path("moved folder/inner")).isDir());
    EXPECT_FALSE(QFileInfo::exists(path("file")));
    EXPECT_FALSE(QFileInfo::exists(path("folder")));
}

TEST_F(FileOperationsTest, MoveCopiesAFileToAnotherFileSystemButNeverAFolder)
{
    // A move between file systems cannot be a rename, so the test needs a folder on another device
    // and is skipped where /dev/shm is absent or on the same one.
    QTemporaryDir other(QStringLiteral("/dev/shm/quillory-test-XXXXXX"));
    if (!other.isValid() || deviceOf(other.path()) == deviceOf(m_folder.path()))
        GTEST_SKIP() << "needs a second file system at /dev/shm";
    writeFile(path("file"), "file");
    writeFile(other.filePath(QStringLiteral("taken")), "taken");
    QDir().mkdir(path("folder"));

    // The refused move comes first: it has to keep the source, because the next line moves that
    // same file to a free name.
    EXPECT_EQ(FileOperations::moveWithoutReplacing(path("file"), other.filePath(QStringLiteral("taken"))),
              std::errc::file_exists);
    EXPECT_FALSE(FileOperations::moveWithoutReplacing(path("file"), other.filePath(QStringLiteral("file"))));
    // A folder is not copied across; the caller gets the cross-device error and the folder stays
    // where it was.
    EXPECT_EQ(FileOperations::moveWithoutReplacing(path("folder"), other.filePath(QStringLiteral("folder"))),
              std::errc::cross_device_link);

    EXPECT_EQ(contentOf(other.filePath(QStringLiteral("file"))), "file");
    EXPECT_EQ(contentOf(other.filePath(QStringLiteral("taken"))), "taken");
    EXPECT_FALSE(QFileInfo::exists(path("file")));
    EXPECT_TRUE(QFileInfo(path("folder")).isDir());
    // The two entries are "taken" and "file". A temporary file left by the copy, or a half-made
    // folder, would raise the count.
    EXPECT_EQ(QDir(other.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 2);
}

TEST_F(FileOperationsTest, WritesAndCopiesReplaceTheTargetWhole)
{
    // The old text is longer than the new one, so writing over it in place without cutting it
    // would leave a tail of old bytes.
    writeFile(path("target"), "old content that is longer");
    // 3 << 20 is 3,145,728 bytes, enough to make a copy in a single small read fall short. The
    // values wrap at 256: byte 36 is 252 and byte 37 is 3.
    QByteArray large(3 << 20, '\0');
    for (qsizetype i = 0; i < large.size(); ++i)
        large[i] = char(i * 7);
    writeFile(path("large"), large);

    FileOperations::writeAtomically(path("target"), "new");
    EXPECT_EQ(contentOf(path("target")), "new");
    FileOperations::copyAtomically(path("large"), path("target"));
    EXPECT_EQ(contentOf(path("target")), large);
    // Only "target" and "large" may remain; hidden files are counted to catch temporary ones.
    EXPECT_EQ(QDir(m_folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST_F(FileOperationsTest, FailedWritesAndCopiesThrowAndKeepTheTarget)
{
    writeFile(path("target"), "old");
    QDir().mkdir(path("folder"));

    // Three causes of failure: the target is a folder, the target's folder does not exist, and the
    // source does not exist. The last one must fail before the existing target is touched.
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
    // The path is resolved before it is judged: "folder/sub/../file" is the file directly in the
    // folder, although its text passes through a subfolder.
    EXPECT_TRUE(FileOperations::isRegularFileIn(path("folder/sub/../file"), folder));
    // The link is refused even though it leads to a regular file, and "folder/../outside" even
    // though its text begins with the folder's path.
    for (const char* other :
         {"folder/sub/file", "folder/sub", "folder/link", "folder/missing", "outside", "folder/../outside"})
        EXPECT_FALSE(FileOperations::isRegularFileIn(path(other), folder)) << other;
    EXPECT_FALSE(FileOperations::isRegularFileIn(path("folder/file"), path("missing")));
}

TEST_F(FileOperationsTest, FullDiskOrFailedSyncFailsTheWriteAndLeavesTheTarget)
{
    writeFile(path("target"), "old");
    const QByteArray large(64 << 10, 'n');
    writeFile(path("source"), large);
    struct Fault
    {
        const char* name;
        std::function<void(InjectedFaults&)> inject;
        // An errno value, compared below through the generic category.
        int error;
    };
    const Fault faults[] = {
        {"disk full after 8 KB", [](InjectedFaults& f) { f.fillDiskAfter(8192); }, ENOSPC},
        {"disk full from the start", [](InjectedFaults& f) { f.fillDiskAfter(0); }, ENOSPC},
        {"sync fails", [](InjectedFaults& f) { f.failFileSyncs(EIO); }, EIO},
    };
    // Both take 64 KB of new content to the same target, so each fault hits a write and a copy
    // under equal conditions. The lambdas hold references to the test's locals and must not
    // outlive it.
    const std::pair<const char*, std::function<void()>> operations[] = {
        {"write", [&] { FileOperations::writeAtomically(path("target"), large); }},
        {"copy", [&] { FileOperations::copyAtomically(path("source"), path("target")); }},
    };
    for (const Fault& fault : faults) {
        for (const auto& [operation, run] : operations) {
            SCOPED_TRACE(std::string(fault.name) + ", " + operation);
            // A new object for each pair of fault and operation, so that the disk space used up by
            // one run does not count against the next.
            InjectedFaults injected;
            fault.inject(injected);

            const std::error_code expected(fault.error, std::generic_category());
            try {
                run();
                // Records the failure without throwing, so the checks after the try block still
                // run.
                ADD_FAILURE() << "the write should have failed";
            } catch (const QuilloryError& error) {
                EXPECT_TRUE(error.description().contains(QString::fromStdString(expected.message())))
                    << error.description().toStdString();
            }
            // This operation reports by its return value instead of throwing, which is why it
            // stands outside the try block. The same fault is still in force.
            EXPECT_EQ(FileOperations::writeNewFile(path("new"), large), expected);

            EXPECT_EQ(contentOf(path("target")), "old");
            // Neither "new" nor a hidden temporary file may be left after a failure.
            EXPECT_EQ(QDir(m_folder.path()).entryList(QDir::Files | QDir::Hidden),
                      (QStringList{"source", "target"}));
        }
    }
}

TEST_F(FileOperationsTest, AWriteThatStopsShortIsContinued)
{
    QByteArray large(100'000, '\0');
    for (qsizetype i = 0; i < large.size(); ++i)
        large[i] = char(i * 13);
    InjectedFaults injected;
    // With at most 4000 bytes taken at a time, 100,000 bytes need at least 25 writes. Code that
    // took a short write for a complete one would leave only the first piece.
    injected.writeInPiecesOf(4000);

    FileOperations::writeAtomically(path("target"), large);

    EXPECT_EQ(contentOf(path("target")), large);
}

TEST_F(FileOperationsTest, EveryNameGivenIsFollowedByASyncOfItsFolder)
{
    writeFile(path("source"), "source");
    writeFile(path("moving"), "moving");
    QDir().mkdir(path("sub"));
    // Syncs are expected under the folder's canonical path, names under the path as given; the two
    // differ if the temporary folder is reached through a link.
    const QString folder = QFileInfo(m_folder.path()).canonicalFilePath();
    const QString sub = folder + QStringLiteral("/sub");
    InjectedFaults injected;
    // Recording starts after the setup, so the list below holds just the three operations.
    injected.recordNamesAndSyncs();

    FileOperations::writeAtomically(path("written"), "bytes");
    FileOperations::copyAtomically(path("source"), path("copy"));
    ASSERT_FALSE(FileOperations::moveWithoutReplacing(path("moving"), path("sub/moved")));

    // The order matters: syncing the folder before the name is given would not make the name
    // durable. For the move, the folder that receives the name is the one expected.
    EXPECT_EQ(injected.events(), (QStringList{"named " + path("written"), "synced " + folder,
                                              "named " + path("copy"), "synced " + folder,
                                              "named " + path("sub/moved"), "synced " + sub}));
}

TEST_F(FileOperationsTest, StagedFilesGetTheirNamesOnlyWhenCommitted)
{
    // "first" exists already and "second" does not, so committing is checked both as a replacement
    // and as a new file.
    writeFile(path("first"), "old first");
    const auto visibleFiles = [this] { return QDir(m_folder.path()).entryList(QDir::Files); };
    const auto allFiles = [this] { return QDir(m_folder.path()).entryList(QDir::Files | QDir::Hidden); };
    {
        FileOperations::StagedFile first(path("first"), "new first");
        FileOperations::StagedFile second(path("second"), "second");
        FileOperations::StagedFile dropped(path("dropped"), "dropped");
        EXPECT_EQ(contentOf(path("first")), "old first");
        EXPECT_EQ(visibleFiles(), QStringList{"first"});
        // The old "first" and three hidden staged files. Their bytes are on disk before any
        // commit, while the visible listing is unchanged.
        EXPECT_EQ(allFiles().size(), 4);

        first.commit();
        // "dropped" is not committed, so its staged file has to disappear when the block ends and
        // the three objects are destroyed.
        second.commit();
    }

    EXPECT_EQ(contentOf(path("first")), "new first");
    EXPECT_EQ(contentOf(path("second")), "second");
    EXPECT_EQ(allFiles(), (QStringList{"first", "second"}));
}

TEST_F(FileOperationsTest, TemporaryNamesAreOurOwnAndTellANewPictureFromAReplacement)
{
    const QString uuid = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
    struct Case
    {
        QString name;
        bool temporary;
        bool newPicture;
    };
    // A temporary name is a dot, an optional target name with another dot, a UUID in lower case
    // and ".tmp" at the very end. Without a target name it belongs to a new picture; with one it
    // belongs to a replacement. Names that merely look similar, such as ".notes.tmp", are not
    // claimed.
    const Case cases[] = {
        {"." + uuid + ".tmp", true, true},
        {".Quillory 2025-03-07 at 09.15.02.png." + uuid + ".tmp", true, false},
        {uuid + ".tmp", false, false},
        {"." + uuid + ".tmp.png", false, false},
        {".0F8FAD5B-D9CB-469F-A165-70867728950E.tmp", false, false},
        {".notes.tmp", false, false},
        {"Quillory 2025-03-07 at 09.15.02.png", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FileOperations::isTemporaryName(c.name), c.temporary) << c.name.toStdString();
        EXPECT_EQ(FileOperations::isNewFileTemporaryName(c.name), c.newPicture) << c.name.toStdString();
    }
    // Ties the two sides together: a name that is generated must be one that is recognised.
    EXPECT_TRUE(FileOperations::isNewFileTemporaryName(
        QFileInfo(FileOperations::newFileTemporaryPath(m_folder.path())).fileName()));
}
