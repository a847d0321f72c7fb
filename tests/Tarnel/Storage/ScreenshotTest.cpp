/*
 * Checks a Screenshot record: its initial values and defaults, the file name derived from its
 * path, and the signals its setters send.
 */
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "Tarnel/Storage/Screenshot.h"

TEST(Screenshot, NewRecordHasItsGivenValuesAndFreshDefaults)
{
    // Read before construction, so that the creation time can be bracketed between this moment and
    // a later reading.
    const QDateTime before = QDateTime::currentDateTimeUtc();
    const Screenshot shot(QStringLiteral("/pictures/a.png"), QByteArray("jpeg"), 1280, 800);
    const Screenshot other;

    EXPECT_EQ(shot.filePath(), "/pictures/a.png");
    EXPECT_EQ(shot.thumbnailData(), "jpeg");
    EXPECT_EQ(shot.originalWidth(), 1280);
    EXPECT_EQ(shot.originalHeight(), 800);
    EXPECT_FALSE(shot.isFavorite());
    EXPECT_FALSE(shot.isTrashed());
    EXPECT_EQ(shot.originalBackupPath(), std::nullopt);
    EXPECT_EQ(shot.editedAt(), std::nullopt);
    EXPECT_GE(shot.createdAt(), before);
    EXPECT_LE(shot.createdAt(), QDateTime::currentDateTimeUtc());
    EXPECT_FALSE(shot.id().isNull());
    EXPECT_NE(shot.id(), other.id());
}

TEST(Screenshot, FileNameDropsOnlyTheLastExtension)
{
    // Only the last dot counts: the dots in 09.15.02 stay because .png follows them, and a name
    // without a dot stays whole.
    const std::pair<const char*, const char*> cases[] = {
        {"/home/u/Pictures/Quillory/Quillory 2025-03-07 at 09.15.02 (2).png",
         "Quillory 2025-03-07 at 09.15.02 (2)"},
        {"/home/u/Pictures/Quillory/notes", "notes"},
        {"/tmp/archive.tar.gz", "archive.tar"},
    };
    for (const auto& [path, expected] : cases) {
        const Screenshot shot(QString::fromUtf8(path), {}, 1, 1);
        EXPECT_EQ(shot.fileName(), QString::fromUtf8(expected)) << path;
    }
}

TEST(Screenshot, EveryAssignmentNotifiesEvenWhenTheValueIsUnchanged)
{
    Screenshot shot;
    QSignalSpy favoriteChanged(&shot, &Screenshot::isFavoriteChanged);
    QSignalSpy pathChanged(&shot, &Screenshot::filePathChanged);
    QSignalSpy assigned(&shot, &Screenshot::assigned);

    // A new record is already no favorite, so neither call changes the value, yet each must
    // signal.
    shot.setIsFavorite(false);
    shot.setIsFavorite(false);
    shot.setFilePath(shot.filePath());

    EXPECT_EQ(favoriteChanged.count(), 2);
    EXPECT_EQ(pathChanged.count(), 1);
    // One signal shared by both properties: two favorite assignments plus one path assignment.
    EXPECT_EQ(assigned.count(), 3);
}
