#include "Tarnel/Storage/LaunchRepairs.h"

#include "Tarnel/Storage/Screenshot.h"
#include "Tarnel/Storage/ScreenshotStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class LaunchRepairsTest : public ::testing::Test
{
protected:
    QString pictures() const { return m_home.path() + QStringLiteral("/Pictures"); }
    QString folder() const { return pictures() + QStringLiteral("/Quillory"); }
    QString legacyFolder() const { return pictures() + QStringLiteral("/Corvane"); }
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
    Screenshot* record(const QString& path)
    {
        auto* screenshot = new Screenshot(path, {}, 1, 1);
        context().insert(screenshot);
        return screenshot;
    }
    // Reopens the store, so that only saved paths count.
    QStringList storedPaths()
    {
        m_store.reset();
        m_store = std::make_unique<ScreenshotStore>(m_home.path() + QStringLiteral("/Library.sqlite"));
        QStringList paths;
        for (const Screenshot* screenshot : context().fetchAll())
            paths << screenshot->filePath();
        paths.sort();
        return paths;
    }
    ScreenshotContext& context() { return m_store->mainContext(); }

    QTemporaryDir m_home;
    std::unique_ptr<ScreenshotStore> m_store =
        std::make_unique<ScreenshotStore>(m_home.path() + QStringLiteral("/Library.sqlite"));
};

} // namespace

TEST_F(LaunchRepairsTest, CaseRepairRenamesTheFolderAndFollowsItsRecords)
{
    const QString lower = pictures() + QStringLiteral("/quillory");
    writeFile(lower + QStringLiteral("/a.png"));
    writeFile(pictures() + QStringLiteral("/quillory-old/b.png"));
    record(lower + QStringLiteral("/a.png"));
    record(pictures() + QStringLiteral("/quillory-old/b.png"));
    record(QStringLiteral("/elsewhere/quillory/c.png"));

    LaunchRepairs::fixSaveFolderCase(folder(), context());
    LaunchRepairs::fixSaveFolderCase(folder(), context());

    EXPECT_EQ(namesIn(pictures()), (QStringList{"Quillory", "quillory-old"}));
    EXPECT_EQ(contentOf(folder() + QStringLiteral("/a.png")), "a.png");
    EXPECT_EQ(storedPaths(), (QStringList{"/elsewhere/quillory/c.png", folder() + QStringLiteral("/a.png"),
                                          pictures() + QStringLiteral("/quillory-old/b.png")}));
}

TEST_F(LaunchRepairsTest, CaseRepairLeavesAnExactOrMissingFolderAlone)
{
    const QStringList layouts[] = {
        {},
        {QStringLiteral("Quillory")},
        {QStringLiteral("Quillory"), QStringLiteral("QUILLORY")},
        {QStringLiteral("Quillory2")},
    };
    for (const QStringList& layout : layouts) {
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
    const auto refuseTheExactName = [&](const QString& from, const QString& to) {
        if (to == folder())
            return std::make_error_code(std::errc::file_exists);
        temporaryNames << QFileInfo(to).fileName();
        return FileOperations::moveWithoutReplacing(from, to);
    };

    LaunchRepairs::fixSaveFolderCase(folder(), context(), refuseTheExactName);

    ASSERT_EQ(temporaryNames.size(), 2);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Quillory [0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$"))
                    .match(temporaryNames[0])
                    .hasMatch())
        << temporaryNames[0].toStdString();
    EXPECT_EQ(temporaryNames[1], "QUILLORY");
    EXPECT_EQ(namesIn(pictures()), QStringList{"QUILLORY"});
    EXPECT_EQ(storedPaths(), QStringList{upper + QStringLiteral("/a.png")});
}

TEST_F(LaunchRepairsTest, CaseRepairNeverReplacesAnEmptyExactFolder)
{
    QDir().mkpath(pictures() + QStringLiteral("/quillory"));
    const auto raceForTheExactName = [&](const QString& from, const QString& to) {
        if (to == folder())
            QDir().mkpath(folder());
        return FileOperations::moveWithoutReplacing(from, to);
    };
    writeFile(pictures() + QStringLiteral("/quillory/a.png"));

    LaunchRepairs::fixSaveFolderCase(folder(), context(), raceForTheExactName);

    EXPECT_EQ(namesIn(pictures()), (QStringList{"Quillory", "quillory"}));
    EXPECT_EQ(namesIn(pictures() + QStringLiteral("/quillory")), QStringList{"a.png"});
}

TEST_F(LaunchRepairsTest, MigrationMovesRecordedFilesUnderFreeNamesAndEmptiesTheFormerFolder)
{
    for (const char* name : {"a.png", "a (2).png", "notes", "hidden.png"})
        writeFile(folder() + QLatin1Char('/') + QLatin1String(name));
    for (const char* name : {"a.png", "notes", ".hidden.png", "b.png", "sub/c.png"})
        writeFile(legacyFolder() + QLatin1Char('/') + QLatin1String(name));
    for (const char* name : {"a.png", "notes", "sub/c.png"})
        record(legacyFolder() + QLatin1Char('/') + QLatin1String(name));
    record(QStringLiteral("/elsewhere/Corvane/d.png"));

    LaunchRepairs::migrateLegacyFolder(legacyFolder(), folder(), context());

    EXPECT_FALSE(QFileInfo::exists(legacyFolder()));
    EXPECT_EQ(namesIn(folder()), (QStringList{".hidden.png", "a (2).png", "a (3).png", "a.png", "b.png",
                                              "c.png", "hidden.png", "notes", "notes (2)", "sub"}));
    EXPECT_EQ(contentOf(folder() + QStringLiteral("/a (3).png")), "a.png");
    EXPECT_EQ(contentOf(folder() + QStringLiteral("/notes (2)")), "notes");
    EXPECT_EQ(contentOf(folder() + QStringLiteral("/c.png")), "c.png");
    EXPECT_EQ(storedPaths(),
              (QStringList{"/elsewhere/Corvane/d.png", folder() + QStringLiteral("/a (3).png"),
                           folder() + QStringLiteral("/c.png"), folder() + QStringLiteral("/notes (2)")}));
}

TEST_F(LaunchRepairsTest, MigrationLeavesUnrecordedFilesWhoseNameIsTaken)
{
    writeFile(folder() + QStringLiteral("/a.png"));
    writeFile(legacyFolder() + QStringLiteral("/a.png"));
    writeFile(legacyFolder() + QStringLiteral("/b.png"));

    LaunchRepairs::migrateLegacyFolder(legacyFolder(), folder(), context());
    LaunchRepairs::migrateLegacyFolder(legacyFolder(), folder(), context());

    EXPECT_EQ(namesIn(legacyFolder()), QStringList{"a.png"});
    EXPECT_EQ(namesIn(folder()), (QStringList{"a.png", "b.png"}));
    EXPECT_EQ(contentOf(folder() + QStringLiteral("/a.png")), "a.png");
}

TEST_F(LaunchRepairsTest, MigrationDoesNothingWithoutAFormerFolderAndKeepsOneItCannotList)
{
    LaunchRepairs::migrateLegacyFolder(legacyFolder(), folder(), context());
    EXPECT_FALSE(QFileInfo::exists(folder()));

    writeFile(legacyFolder());
    LaunchRepairs::migrateLegacyFolder(legacyFolder(), folder(), context());
    EXPECT_TRUE(QFileInfo(legacyFolder()).isFile());
    EXPECT_TRUE(QFileInfo(folder()).isDir());
}
