#include "Tarnel/Storage/EditSideFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

const QUuid id = QUuid::fromString(QStringLiteral("6f1c2a9e-8d3b-4c5e-9a7f-0b1c2d3e4f50"));

void writeFile(const QString& path, qint64 size)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(size));
}

class EditSideFilesTest : public ::testing::Test
{
protected:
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
    EXPECT_EQ(EditSideFiles::backgroundPath(id),
              folder + QStringLiteral("6F1C2A9E-8D3B-4C5E-9A7F-0B1C2D3E4F50-background.png"));
}

TEST_F(EditSideFilesTest, DocumentIsReadOnlyFromARegularFileOfAtMost64MiB)
{
    const QString path = EditSideFiles::documentPath(id);
    writeFile(path, qint64(64) << 20);
    EXPECT_EQ(EditSideFiles::readDocument(id)->size(), qint64(64) << 20);

    writeFile(path, (qint64(64) << 20) + 1);
    EXPECT_EQ(EditSideFiles::readDocument(id), std::nullopt);

    QFile::remove(path);
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    EXPECT_EQ(EditSideFiles::readDocument(id), std::nullopt);
}

TEST_F(EditSideFilesTest, RemovalTakesAllThreeFilesButNoFolderOrLink)
{
    writeFile(EditSideFiles::originalPath(id), 1);
    writeFile(EditSideFiles::backgroundPath(id), 1);
    ASSERT_TRUE(QDir().mkdir(EditSideFiles::documentPath(id)));
    const QString outside = QDir::homePath() + QStringLiteral("/outside.png");
    writeFile(outside, 1);
    const QString link = EditSideFiles::folder() + QStringLiteral("/link.png");
    ASSERT_TRUE(QFile::link(outside, link));

    EditSideFiles::removeAll(id);
    EditSideFiles::removeFile(link);
    EditSideFiles::removeFile(outside);

    EXPECT_EQ(
        QDir(EditSideFiles::folder()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
        (QStringList{QFileInfo(EditSideFiles::documentPath(id)).fileName(), QStringLiteral("link.png")}));
    EXPECT_TRUE(QFileInfo::exists(outside));
}
