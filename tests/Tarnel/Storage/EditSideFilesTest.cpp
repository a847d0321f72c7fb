/*
 * Checks where the files kept beside a screenshot's edit lie and what they are called, which
 * background a document may name, what is read as a document, and what removal leaves alone. The
 * tests share one id and work on real files in the folder that EditSideFiles itself gives. The
 * fixture makes that folder before each test and deletes it with its contents afterwards, so no
 * test sees another's files.
 */
#include "Tarnel/Storage/EditSideFiles.h"

#include "QuilloryCore/Document/EditDocument.h"
#include "Tarnel/Storage/PictureDigest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Written in lower case on purpose: the paths expected below are in upper case, so they match only
// if the id is converted.
const QUuid id = QUuid::fromString(QStringLiteral("6f1c2a9e-8d3b-4c5e-9a7f-0b1c2d3e4f50"));

// Growing an empty file with resize gives it a length without writing its bytes, so a 64 MiB file
// costs next to nothing. A failed ASSERT returns from this helper only; the calling test goes on.
void writeFile(const QString& path, qint64 size)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(size));
}

class EditSideFilesTest : public ::testing::Test
{
protected:
    // Needed first because opening a file for writing creates no parent folder.
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(EditSideFiles::folder())); }
    void TearDown() override { QDir(EditSideFiles::folder()).removeRecursively(); }
};

} // namespace

TEST_F(EditSideFilesTest, NamesComeFromTheIdInUpperCase)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                           QStringLiteral("/Corvane/Originals/");

    EXPECT_EQ(EditSideFiles::folder() + QLatin1Char('/'), folder);
    EXPECT_EQ(EditSideFiles::originalPath(id),
              folder + QStringLiteral("6F1C2A9E-8D3B-4C5E-9A7F-0B1C2D3E4F50.png"));
    EXPECT_EQ(EditSideFiles::documentPath(id),
              folder + QStringLiteral("6F1C2A9E-8D3B-4C5E-9A7F-0B1C2D3E4F50.json"));
    // The bytes passed in decide the name: their digest stands between the id and the suffix, so
    // different pictures of one screenshot get different names.
    EXPECT_EQ(EditSideFiles::backgroundPath(id, "png"),
              folder + QStringLiteral("6F1C2A9E-8D3B-4C5E-9A7F-0B1C2D3E4F50-background-") +
                  PictureDigest::of("png") + QStringLiteral(".png"));
}

// A document's text could name any file: only the screenshot's own background names are taken.
TEST_F(EditSideFilesTest, ADocumentsBackgroundIsTakenOnlyUnderTheScreenshotsOwnNames)
{
    const QString own = QStringLiteral("6F1C2A9E-8D3B-4C5E-9A7F-0B1C2D3E4F50");
    const QString digest = PictureDigest::of("png");
    // Two forms are taken: the id with a digest, and the id with no digest. Another id, a digest
    // in upper case, a number in place of the digest, the original's name and a path leading out
    // of the folder each give no path.
    const struct
    {
        QString name;
        bool taken;
    } cases[] = {
        {own + QStringLiteral("-background-") + digest + QStringLiteral(".png"), true},
        {own + QStringLiteral("-background.png"), true},
        {QStringLiteral("0B1C2D3E-8D3B-4C5E-9A7F-6F1C2A9E4F50-background.png"), false},
        {own + QStringLiteral("-background-") + digest.toUpper() + QStringLiteral(".png"), false},
        {own + QStringLiteral("-background-1.png"), false},
        {own + QStringLiteral(".png"), false},
        {QStringLiteral("../") + own + QStringLiteral("-background.png"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EditDocument document;
        document.beautify.background = BeautifyRecord::Background::image(c.name);

        EXPECT_EQ(EditSideFiles::backgroundPath(id, document),
                  c.taken ? std::optional(EditSideFiles::folder() + QLatin1Char('/') + c.name)
                          : std::nullopt);
    }
}

TEST_F(EditSideFilesTest, DocumentIsReadOnlyFromARegularFileOfAtMost64MiB)
{
    const QString path = EditSideFiles::documentPath(id);
    // 64 << 20 is 67,108,864 bytes. That size is still read and one byte more is refused, which
    // pins the limit as inclusive.
    writeFile(path, qint64(64) << 20);
    EXPECT_EQ(EditSideFiles::readDocument(id)->size(), qint64(64) << 20);

    writeFile(path, (qint64(64) << 20) + 1);
    EXPECT_EQ(EditSideFiles::readDocument(id), std::nullopt);

    QFile::remove(path);
    // Opening a pipe for reading normally waits until something writes to it, so a reader that
    // opened it like a file would hang here instead of returning nothing.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    EXPECT_EQ(EditSideFiles::readDocument(id), std::nullopt);
}

TEST_F(EditSideFilesTest, RemovalTakesEveryFileButNoFolderOrLink)
{
    writeFile(EditSideFiles::originalPath(id), 1);
    writeFile(EditSideFiles::backgroundPath(id, "png"), 1);
    writeFile(
        EditSideFiles::folder() + QStringLiteral("/6F1C2A9E-8D3B-4C5E-9A7F-0B1C2D3E4F50-background.png"), 1);
    // A folder stands where the document would be, so removeAll meets a name it owns that is not a
    // file.
    ASSERT_TRUE(QDir().mkdir(EditSideFiles::documentPath(id)));
    const QString outside = QDir::homePath() + QStringLiteral("/outside.png");
    writeFile(outside, 1);
    const QString link = EditSideFiles::folder() + QStringLiteral("/link.png");
    ASSERT_TRUE(QFile::link(outside, link));

    // The link and the file outside the folder are handed to removeFile directly, and both have to
    // survive. Removing through the link would show as a missing outside.png.
    EditSideFiles::removeAll(id);
    EditSideFiles::removeFile(link);
    EditSideFiles::removeFile(outside);

    EXPECT_EQ(
        QDir(EditSideFiles::folder()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
        (QStringList{QFileInfo(EditSideFiles::documentPath(id)).fileName(), QStringLiteral("link.png")}));
    EXPECT_TRUE(QFileInfo::exists(outside));
}
