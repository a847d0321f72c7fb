/*
 * Checks the autostart entry that XdgLoginItem writes, reads back and removes, with programs made
 * in a temporary folder. The entry itself lies at a fixed path outside that folder, so the fixture
 * removes it before and after each test. Some tests let enable() write the entry and look at its
 * text; others write the text themselves and ask isEnabled(), which goes by what the file says and
 * whether its program can be started.
 */
#include "Tarnel/Platform/XdgLoginItem.h"

#include "QuilloryCore/QuilloryError.h"
#include "Tarnel/Platform/XdgDesktopEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A missing entry reads as an empty string, the same as an empty file.
QString readEntry()
{
    QFile file(XdgLoginItem::entryPath());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void writeEntry(const QString& text)
{
    // The autostart folder may not exist yet, and opening the file would not create it.
    QDir().mkpath(QFileInfo(XdgLoginItem::entryPath()).path());
    QFile file(XdgLoginItem::entryPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

// An executable file at `path`.
void makeProgram(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n");
    file.close();
    // The owner's execute permission is what makes this a program; without it the entry would read
    // as off.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

class XdgLoginItemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QFile::remove(XdgLoginItem::entryPath());
        ASSERT_TRUE(programs.isValid());
        makeProgram(program);
    }
    void TearDown() override
    {
        QFile::remove(XdgLoginItem::entryPath());
        // A test may have put a file where the folder belongs.
        QFile::remove(QFileInfo(XdgLoginItem::entryPath()).path());
    }

    QTemporaryDir programs;
    // The initialiser uses `programs`, so that member must stay declared before this one.
    QString program = programs.filePath(QStringLiteral("bin/quillory"));
};

} // namespace

TEST_F(XdgLoginItemTest, EnablingWritesAnEntryThatStartsTheProgramAndDisablingRemovesIt)
{
    XdgLoginItem item(program);
    EXPECT_FALSE(item.isEnabled());

    item.enable();

    // The whole text is compared, so a changed key, order or quoting shows up here.
    EXPECT_EQ(readEntry(), "[Desktop Entry]\nType=Application\nName=Quillory\nExec=\"" + program + "\"\n");
    EXPECT_TRUE(item.isEnabled());
    item.disable();
    EXPECT_FALSE(QFile::exists(XdgLoginItem::entryPath()));
    EXPECT_FALSE(item.isEnabled());
    EXPECT_NO_THROW(item.disable()) << "nothing to remove";
}

TEST_F(XdgLoginItemTest, PathsThatTheShellOrTheLauncherWouldReadOtherwiseComeBackExactly)
{
    struct Row
    {
        const char* name;
        const char* execTail;
    };
    // The value is escaped twice: inside the quotes a backslash goes before ", $, ` and \, and the
    // entry format then doubles each backslash. So $ is \\$ in the file and one backslash becomes
    // four; the C++ literals here double them once more. A percent sign is doubled because it
    // would start a field code, while comma and semicolon need nothing.
    const Row rows[] = {
        {"My Tools/quillory", "My Tools/quillory\""},
        {"100%/quillory", "100%%/quillory\""},
        {"say \"cheese\"/quillory", "say \\\\\"cheese\\\\\"/quillory\""},
        {"$HOME/quillory", "\\\\$HOME/quillory\""},
        {"back\\slash `tick`/quillory", "back\\\\\\\\slash \\\\`tick\\\\`/quillory\""},
        {"a,comma;semicolon/quillory", "a,comma;semicolon/quillory\""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = programs.filePath(QString::fromUtf8(row.name));
        makeProgram(path);
        XdgLoginItem item(path);

        item.enable();

        // Just the end is compared because the temporary folder's name differs from run to run.
        // The newline shows that Exec is the last line.
        EXPECT_TRUE(readEntry().endsWith(QString::fromUtf8(row.execTail) + u'\n'))
            << readEntry().toStdString();
        const std::optional<QHash<QString, QString>> entry = XdgDesktopEntry::read(readEntry());
        ASSERT_TRUE(entry);
        // Reading must undo both escapes and give one argument, even where the path has spaces.
        EXPECT_EQ(XdgDesktopEntry::execArguments(entry->value("Exec")), QStringList{path});
        EXPECT_TRUE(item.isEnabled());
    }
}

TEST_F(XdgLoginItemTest, AnEntryThatWouldStartNothingReadsAsOff)
{
    struct Row
    {
        const char* what;
        QString text;
        bool enabled;
    };
    const QString exec = "Exec=\"" + program + "\"\n";
    // The entry counts as on if the group is [Desktop Entry], no key switches it off and Exec
    // names a program that can be started. Arguments after the program, such as "%U,x", don't
    // matter. The row "program not executable" names a folder, which exists but can't be run.
    const Row rows[] = {
        {"as written", "[Desktop Entry]\nType=Application\n" + exec, true},
        {"with comments, blank lines and field codes",
         "# made by hand\n\n[Desktop Entry]\nName=Quillory\nExec=\"" + program + "\" %U,x\n", true},
        {"hidden", "[Desktop Entry]\n" + exec + "Hidden=true\n", false},
        {"switched off for GNOME", "[Desktop Entry]\n" + exec + "X-GNOME-Autostart-enabled=false\n", false},
        {"program gone", "[Desktop Entry]\nExec=\"" + programs.filePath("moved/quillory") + "\"\n", false},
        {"program not executable", "[Desktop Entry]\nExec=\"" + programs.path() + "\"\n", false},
        {"no Exec", "[Desktop Entry]\nType=Application\n", false},
        {"quote left open", "[Desktop Entry]\nExec=\"" + program + "\n", false},
        {"another group only", "[Desktop Action New]\n" + exec, false},
        {"not an entry", "just some text\n", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        writeEntry(row.text);

        // A new item for each row reads the file just written, which replaced the row before it.
        EXPECT_EQ(XdgLoginItem(program).isEnabled(), row.enabled);
    }
}

TEST_F(XdgLoginItemTest, AnAutostartFolderThatCannotBeWrittenThrowsAndRegistersNothing)
{
    const QString folder = QFileInfo(XdgLoginItem::entryPath()).path();
    // A plain file now has the folder's name, so the folder can't be made. This fails for root
    // too, whom missing write permission would not stop.
    QDir(folder).removeRecursively();
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    XdgLoginItem item(program);

    EXPECT_THROW(item.enable(), QuilloryError);

    EXPECT_FALSE(item.isEnabled());
}
