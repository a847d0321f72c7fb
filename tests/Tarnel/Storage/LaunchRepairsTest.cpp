/*
 * Tests the repairs made to the save folder and the records that point into it: correcting the
 * folder's letter case, taking over a former folder, clearing up temporary files, adopting
 * pictures without a record and settling interrupted deletions. Each test lays out files and
 * records below a temporary home, runs a repair and compares folder listings, file contents and
 * stored paths. storedPaths() reopens the store, so a path that a repair changed but did not save
 * fails the test. Records and contexts obtained earlier should not be used after that call.
 */
#include "Tarnel/Storage/LaunchRepairs.h"

#include "Support/StoredThumbnail.h"
#include "Tarnel/Storage/FileService.h"
#include "Tarnel/Storage/PendingDeletion.h"
#include "Tarnel/Storage/Screenshot.h"
#include "Tarnel/Storage/ScreenshotStore.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A file that cannot be opened reads as empty, so comparing with non-empty contents also proves
// that the file exists.
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Provides a home with a picture folder and an open store. The folders are not created up front;
// writeFile() creates those it needs, and some tests depend on their absence.
class LaunchRepairsTest : public ::testing::Test
{
protected:
    QString pictures() const { return m_home.path() + QStringLiteral("/Pictures"); }
    QString folder() const { return pictures() + QStringLiteral("/Quillory"); }
    QString legacyFolder() const { return pictures() + QStringLiteral("/Corvane"); }
    // Includes hidden files, so leftover temporary files show up, and sorts by name. A missing
    // folder gives an empty list.
    QStringList namesIn(const QString& path) const
    {
        return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    // A file holding its own name, so that a test can tell where each one went.
    static void writeFile(const QString& path)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QFileInfo(path).fileName().toUtf8());
    }
    // Adds a record without creating its file or saving the context. Tests that depend on a saved
    // starting state call save() themselves.
    Screenshot* record(const QString& path)
    {
        auto* screenshot = new Screenshot(path, {}, 1, 1);
        context().insert(screenshot);
        return screenshot;
    }
    // Reopens the store, so that only saved paths count.
    QStringList storedPaths()
    {
        // The old store is closed before the new one opens the same database; assigning directly
        // would have both open for a moment.
        m_store.reset();
        m_store = std::make_unique<ScreenshotStore>(m_home.path() + QStringLiteral("/Library.sqlite"));
        QStringList paths;
        for (const Screenshot* screenshot : context().fetchAll())
            paths << screenshot->filePath();
        // Expected lists can then be written in sorted order, whatever order the store returns.
        paths.sort();
        return paths;
    }
    ScreenshotContext& context() { return m_store->mainContext(); }

    // Declared before m_store, whose initializer needs its path. Members are destroyed in reverse,
    // so the store closes before its folder is deleted.
    QTemporaryDir m_home;
    std::unique_ptr<ScreenshotStore> m_store =
        std::make_unique<ScreenshotStore>(m_home.path() + QStringLiteral("/Library.sqlite"));
};

} // namespace

TEST_F(LaunchRepairsTest, CaseRepairRenamesTheFolderAndFollowsItsRecords)
{
    const QString lower = pictures() + QStringLiteral("/quillory");
    writeFile(lower + QStringLiteral("/a.png"));
    // Begins with the same letters as the folder to be renamed. Replacing a mere text prefix in
    // the paths would wrongly change this record.
    writeFile(pictures() + QStringLiteral("/quillory-old/b.png"));
    record(lower + QStringLiteral("/a.png"));
    record(pictures() + QStringLiteral("/quillory-old/b.png"));
    record(QStringLiteral("/elsewhere/quillory/c.png"));

    LaunchRepairs::fixSaveFolderCase(folder(), context());
    // The second run finds the exact name in place and must change nothing.
    LaunchRepairs::fixSaveFolderCase(folder(), context());

    EXPECT_EQ(namesIn(pictures()), (QStringList{"Quillory", "quillory-old"}));
    EXPECT_EQ(contentOf(folder() + QStringLiteral("/a.png")), "a.png");
    EXPECT_EQ(storedPaths(), (QStringList{"/elsewhere/quillory/c.png", folder() + QStringLiteral("/a.png"),
                                          pictures() + QStringLiteral("/quillory-old/b.png")}));
}

TEST_F(LaunchRepairsTest, CaseRepairLeavesAnExactOrMissingFolderAlone)
{
    // No folder at all, the exact name alone, the exact name beside another spelling, and a longer
    // name that is no mere difference in case. The third needs a file system that tells upper from
    // lower case.
    const QStringList layouts[] = {
        {},
        {QStringLiteral("Quillory")},
        {QStringLiteral("Quillory"), QStringLiteral("QUILLORY")},
        {QStringLiteral("Quillory2")},
    };
    for (const QStringList& layout : layouts) {
        // Each layout starts from an empty picture folder, without what the previous one left.
        QDir(pictures()).removeRecursively();
        QDir().mkpath(pictures());
        for (const QString& name : layout)
            QDir(pictures()).mkdir(name);
        const QStringList before = namesIn(pictures());

        LaunchRepairs::fixSaveFolderCase(folder(), context());

        EXPECT_EQ(namesIn(pictures()), before);
    }
}

TEST_F(LaunchRepairsTest, CaseRepairPutsTheFolderBackWhenTheSecondMoveFails)
{
    const QString upper = pictures() + QStringLiteral("/QUILLORY");
    writeFile(upper + QStringLiteral("/a.png"));
    record(upper + QStringLiteral("/a.png"));
    context().save();
    QStringList temporaryNames;
    // Takes the place of the move function. It refuses the exact name, as if something had just
    // taken it, and carries out and notes every other move.
    const auto refuseTheExactName = [&](const QString& from, const QString& to) {
        if (to == folder())
            return std::make_error_code(std::errc::file_exists);
        temporaryNames << QFileInfo(to).fileName();
        return FileOperations::moveWithoutReplacing(from, to);
    };

    LaunchRepairs::fixSaveFolderCase(folder(), context(), refuseTheExactName);

    // The first noted move leads to a temporary name and the second back to the old one. The
    // refused move between them is not noted.
    ASSERT_EQ(temporaryNames.size(), 2);
    // The temporary name is the exact name, a space and a UUID in capitals, so it cannot collide
    // with a folder of the user's in practice.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Quillory [0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$"))
                    .match(temporaryNames[0])
                    .hasMatch())
        << temporaryNames[0].toStdString();
    EXPECT_EQ(temporaryNames[1], "QUILLORY");
    EXPECT_EQ(namesIn(pictures()), QStringList{"QUILLORY"});
    // The record still has to point to the folder's old name, since the folder went back there.
    EXPECT_EQ(storedPaths(), QStringList{upper + QStringLiteral("/a.png")});
}

TEST_F(LaunchRepairsTest, CaseRepairNeverReplacesAnEmptyExactFolder)
{
    QDir().mkpath(pictures() + QStringLiteral("/quillory"));
    // Creates the exact folder just before the move to it, as another program might. A plain
    // rename would silently replace an empty folder, so the move has to be one that refuses.
    const auto raceForTheExactName = [&](const QString& from, const QString& to) {
        if (to == folder())
            QDir().mkpath(folder());
        return FileOperations::moveWithoutReplacing(from, to);
    };
    writeFile(pictures() + QStringLiteral("/quillory/a.png"));

    LaunchRepairs::fixSaveFolderCase(folder(), context(), raceForTheExactName);

    // Both folders remain: the new empty one untouched, and the old one back under its name with
    // its file.
    EXPECT_EQ(namesIn(pictures()), (QStringList{"Quillory", "quillory"}));
    EXPECT_EQ(namesIn(pictures() + QStringLiteral("/quillory")), QStringList{"a.png"});
}

TEST_F(LaunchRepairsTest, MigrationMovesRecordedFilesUnderFreeNamesAndEmptiesTheFormerFolder)
{
    // With "a.png" and "a (2).png" taken, the first free name for another "a.png" is "a (3).png".
    for (const char* name : {"a.png", "a (2).png", "notes", "hidden.png"})
        writeFile(folder() + QLatin1Char('/') + QLatin1String(name));
    for (const char* name : {"a.png", "notes", ".hidden.png", "b.png", "sub/c.png"})
        writeFile(legacyFolder() + QLatin1Char('/') + QLatin1String(name));
    // Only these three files of the former folder have records, which decides whether a file may
    // get a new name.
    for (const char* name : {"a.png", "notes", "sub/c.png"})
        record(legacyFolder() + QLatin1Char('/') + QLatin1String(name));
    record(QStringLiteral("/elsewhere/Corvane/d.png"));

    LaunchRepairs::migrateLegacyFolder(legacyFolder(), folder(), context());

    EXPECT_FALSE(QFileInfo::exists(legacyFolder()));
    // The recorded file from "sub" goes directly into the save folder, while "sub" itself follows
    // as an entry of its own. ".hidden.png" keeps its name, since "hidden.png" is a different one.
    EXPECT_EQ(namesIn(folder()), (QStringList{".hidden.png", "a (2).png", "a (3).png", "a.png", "b.png",
                                              "c.png", "hidden.png", "notes", "notes (2)", "sub"}));
    // The contents are the names the files were created with, so they show that "a (3).png" came
    // from the former folder's "a.png". A name without an extension gets its number at the end.
    EXPECT_EQ(contentOf(folder() + QStringLiteral("/a (3).png")), "a.png");
    EXPECT_EQ(contentOf(folder() + QStringLiteral("/notes (2)")), "notes");
    EXPECT_EQ(contentOf(folder() + QStringLiteral("/c.png")), "c.png");
    // The record under /elsewhere stays as it is, although its path also contains a folder called
    // Corvane.
    EXPECT_EQ(storedPaths(),
              (QStringList{"/elsewhere/Corvane/d.png", folder() + QStringLiteral("/a (3).png"),
                           folder() + QStringLiteral("/c.png"), folder() + QStringLiteral("/notes (2)")}));
}

TEST_F(LaunchRepairsTest, MigrationLeavesUnrecordedFilesWhoseNameIsTaken)
{
    writeFile(folder() + QStringLiteral("/a.png"));
    writeFile(legacyFolder() + QStringLiteral("/a.png"));
    writeFile(legacyFolder() + QStringLiteral("/b.png"));

    // The second run meets the file left by the first and has to leave it again, neither numbering
    // nor removing it.
    LaunchRepairs::migrateLegacyFolder(legacyFolder(), folder(), context());
    LaunchRepairs::migrateLegacyFolder(legacyFolder(), folder(), context());

    EXPECT_EQ(namesIn(legacyFolder()), QStringList{"a.png"});
    EXPECT_EQ(namesIn(folder()), (QStringList{"a.png", "b.png"}));
    EXPECT_EQ(contentOf(folder() + QStringLiteral("/a.png")), "a.png");
}

TEST_F(LaunchRepairsTest, MigrationDoesNothingWithoutAFormerFolderAndKeepsOneItCannotList)
{
    LaunchRepairs::migrateLegacyFolder(legacyFolder(), folder(), context());
    // Without a former folder, the save folder is not created either.
    EXPECT_FALSE(QFileInfo::exists(folder()));

    // A plain file at the former folder's path cannot be listed as a folder. It must survive,
    // although the save folder is created this time.
    writeFile(legacyFolder());
    LaunchRepairs::migrateLegacyFolder(legacyFolder(), folder(), context());
    EXPECT_TRUE(QFileInfo(legacyFolder()).isFile());
    EXPECT_TRUE(QFileInfo(folder()).isDir());
}

namespace {

// A picture that really decodes, unlike the files of writeFile(), so that whole and cut ones can
// be told apart.
QByteArray pngOf(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "PNG"));
    return png;
}

void writeAged(const QString& path, const QByteArray& bytes, const QDateTime& modified)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // Bytes still in the buffer would be written on closing and would set the modification time
    // back to the present.
    ASSERT_TRUE(file.flush());
    ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
}

} // namespace

TEST_F(LaunchRepairsTest, OldTemporaryFilesGoAfterACompletePictureAmongThemWasNamed)
{
    // One fixed time serves both for ageing the files and as the repair's present, so the ages do
    // not depend on how fast the test runs.
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime twoMinutesAgo = now.addSecs(-120);
    const QString side = m_home.path() + QStringLiteral("/Originals");
    // The callback gives a null date, so the name expected below can come only from the file's own
    // modification time.
    const FileService files(pictures(), [] { return QDateTime(); });
    const QByteArray png = pngOf(QSize(30, 20));
    const QString uuid = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
    const QString otherUuid = QStringLiteral("1c9e6679-7425-40de-944b-e07fc1f90ae7");
    // The one file that is to be kept: old enough, named by a bare UUID and a complete picture.
    writeAged(folder() + "/." + uuid + ".tmp", png, twoMinutesAgo);
    // Cut in half, so it is removed instead of named.
    writeAged(folder() + "/." + otherUuid + ".tmp", png.first(png.size() / 2), twoMinutesAgo);
    // Complete as well, but its temporary name already contains a picture name. Such a file is
    // removed, not named.
    writeAged(folder() + "/.Quillory 2025-03-07 at 09.15.02.png." + uuid + ".tmp", png, twoMinutesAgo);
    // Ten seconds old, so a write may still be under way; it stays. Two minutes count as
    // abandoned.
    writeAged(folder() + "/.d3b07384-d9a0-4c9b-8a2b-1f2e3d4c5b6a.tmp", png, now.addSecs(-10));
    // Old enough, but without a UUID in its name, so it is not taken for one of the program's
    // temporary files.
    writeAged(folder() + "/.notes.tmp", "ours? no", twoMinutesAgo);
    // In the folder of side files the same age rule holds: this one goes, and the fresh one below
    // stays.
    writeAged(side + "/.ABC.json." + uuid + ".tmp", "{", twoMinutesAgo);
    writeAged(side + "/.ABC.json." + otherUuid + ".tmp", "{", now);
    const QString named = folder() + "/" + FileService::filename(twoMinutesAgo) + ".png";

    const QStringList unrecorded = LaunchRepairs::unrecordedPictures(files, side, {}, now);

    EXPECT_EQ(unrecorded, QStringList{named});
    EXPECT_EQ(contentOf(named), png);
    EXPECT_EQ(namesIn(folder()), (QStringList{".d3b07384-d9a0-4c9b-8a2b-1f2e3d4c5b6a.tmp", ".notes.tmp",
                                             QFileInfo(named).fileName()}));
    EXPECT_EQ(namesIn(side), QStringList{".ABC.json." + otherUuid + ".tmp"});
}

TEST_F(LaunchRepairsTest, OnlyUnrecordedPicturesNamedAsSavesNameThemAreLeftoversNewestFirst)
{
    const FileService files(pictures(), [] { return QDateTime(); });
    const QDateTime now = QDateTime::currentDateTime();
    // Only the first two names have the full form of date and time. The others lack it or carry a
    // further extension. All of them hold plain text, so the name qualifies a file here and not
    // its contents.
    for (const char* name : {"Quillory 2025-03-07 at 09.15.02.png", "Quillory 2025-03-07 at 09.15.03.png",
                             "holiday.png", "Quillory notes.png", "Quillory 2025-03-07 at 09.15.02.png.bak"})
        writeFile(folder() + QLatin1Char('/') + QLatin1String(name));
    // Older than its name's order puts it: the file's date decides.
    writeAged(folder() + QStringLiteral("/Quillory 2025-03-07 at 09.15.02 (2).png"), "png", now.addSecs(-60));

    const QStringList unrecorded = LaunchRepairs::unrecordedPictures(
        files, m_home.path() + QStringLiteral("/Originals"),
        {folder() + QStringLiteral("/Quillory 2025-03-07 at 09.15.03.png")}, now);

    // The numbered file would sort by name next to the first one; it comes last because it is a
    // minute older. The picture of 09.15.03 is absent because its path was passed in as recorded.
    EXPECT_EQ(unrecorded,
              (QStringList{folder() + QStringLiteral("/Quillory 2025-03-07 at 09.15.02.png"),
                           folder() + QStringLiteral("/Quillory 2025-03-07 at 09.15.02 (2).png")}));
}

TEST_F(LaunchRepairsTest, LeftoversAreAdoptedOnceWithTheirDates)
{
    const QDateTime date(QDate(2025, 3, 7), QTime(9, 15, 2));
    const QString recorded = folder() + QStringLiteral("/recorded.png");
    const QString leftover = folder() + QStringLiteral("/leftover.png");
    record(recorded);
    // The first entry already has a record, as if it had been saved between the search and the
    // adoption. It must not get a second one.
    const std::vector<LaunchRepairs::Leftover> leftovers = {{recorded, date, "jpeg", 4, 3},
                                                            {leftover, date, "jpeg", 40, 30}};

    // Taken once for both calls. The second call gets the same leftovers and must add nothing.
    QSet<QString> recordedPaths = LaunchRepairs::recordedPaths(context());
    LaunchRepairs::adoptLeftovers(leftovers, recordedPaths, context());
    LaunchRepairs::adoptLeftovers(leftovers, recordedPaths, context());

    EXPECT_EQ(storedPaths(), (QStringList{leftover, recorded}));
    const std::vector<Screenshot*> stored = context().fetchAll();
    const auto adopted = std::find_if(stored.begin(), stored.end(),
                                      [&](const Screenshot* s) { return s->filePath() == leftover; });
    ASSERT_NE(adopted, stored.end());
    // The date comes from the leftover and not from the moment of adoption.
    EXPECT_EQ((*adopted)->createdAt(), date);
    // The thumbnail bytes are stored exactly as handed over, without being decoded.
    EXPECT_EQ(withStoredThumbnail(**adopted).thumbnailData, "jpeg");
    EXPECT_EQ(QSize((*adopted)->originalWidth(), (*adopted)->originalHeight()), QSize(40, 30));
}

// Hand-written states of interrupted deletions: one had renamed its picture and lost its record,
// one its picture only, one got no further than a side file of a screenshot whose picture stays.
TEST_F(LaunchRepairsTest, PendingDeletionsAreFinishedOrPutBackWhenThePictureWasNotReached)
{
    const QString side = m_home.path() + QStringLiteral("/Originals");
    const QUuid recordless = QUuid::createUuid();
    const QUuid renamed = QUuid::createUuid();
    const QUuid unreached = QUuid::createUuid();
    // Writes the file straight under its pending name, as if the deletion had renamed it and then
    // been cut off.
    const auto pending = [](const QString& path, const QUuid& id) {
        const QString name = PendingDeletion::pendingPath(path, id);
        writeFile(name);
        return name;
    };
    // No record has this id any more, so the deletion only has to be finished: picture and side
    // file both go.
    pending(folder() + QStringLiteral("/Quillory 1.png"), recordless);
    pending(side + "/" + recordless.toString(QUuid::WithoutBraces).toUpper() + ".json", recordless);
    Screenshot* renamedRecord = record(folder() + QStringLiteral("/Quillory 2.png"));
    // The pending name carries the id, so the record needs the same one for the two to be matched.
    renamedRecord->setId(renamed);
    // The picture already has its pending name although its record remains. That counts as a
    // deletion under way, so both file and record go.
    pending(renamedRecord->filePath(), renamed);
    Screenshot* unreachedRecord = record(folder() + QStringLiteral("/Quillory 3.png"));
    unreachedRecord->setId(unreached);
    // Kept as a string, so that the last check does not touch the record after storedPaths() has
    // reset the store.
    const QString unreachedPicture = unreachedRecord->filePath();
    writeFile(unreachedPicture);
    const QString document = side + "/" + unreached.toString(QUuid::WithoutBraces).toUpper() + ".json";
    // Only the side file was renamed and the picture still has its own name, so this deletion is
    // undone: the side file gets its name back and the record stays.
    pending(document, unreached);
    // Has the extension of a pending file but no id, so it must be left alone.
    writeFile(folder() + QStringLiteral("/.not ours.deleting"));
    context().save();

    LaunchRepairs::finishPendingDeletions(folder(), side, context());

    EXPECT_EQ(namesIn(folder()), (QStringList{".not ours.deleting", "Quillory 3.png"}));
    EXPECT_EQ(namesIn(side), QStringList{QFileInfo(document).fileName()});
    EXPECT_EQ(storedPaths(), QStringList{unreachedPicture});
}
