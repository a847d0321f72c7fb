// GNOME's custom shortcuts written through the real `gsettings` tool, on a settings key file in the
// test's own folder and a schema of the test's own: never the user's settings, with or without GNOME
// installed.
#include "Tarnel/Platform/GnomeCustomShortcuts.h"

#include "QuilloryCore/QuilloryError.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString listSchema = QStringLiteral("org.gnome.settings-daemon.plugins.media-keys");
// A schema without a path of its own, since each shortcut has its own place; every use must name
// the path as well, as entry() does.
const QString entrySchema = QStringLiteral("org.gnome.settings-daemon.plugins.media-keys.custom-keybinding");
// The number takes the place of %1. The slash at the end is part of the path: a settings path must
// begin and end with one.
const QString customPath =
    QStringLiteral("/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/custom%1/");

// Declares just the keys these tests read and write, all empty by default, so a test starts with
// no shortcuts.
constexpr const char* schemaXml = R"(<schemalist>
  <schema id="org.gnome.settings-daemon.plugins.media-keys" path="/org/gnome/settings-daemon/plugins/media-keys/">
    <key name="custom-keybindings" type="as"><default>[]</default></key>
  </schema>
  <schema id="org.gnome.settings-daemon.plugins.media-keys.custom-keybinding">
    <key name="name" type="s"><default>''</default></key>
    <key name="command" type="s"><default>''</default></key>
    <key name="binding" type="s"><default>''</default></key>
  </schema>
</schemalist>
)";

// The tests count on this order: new entries are numbered in it, and captureShortcuts[0] is the
// area capture.
const std::vector<CustomShortcuts::Shortcut> captureShortcuts = {
    {"Quillory: Capture Area", "quillory --capture area",
     QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_2)},
    {"Quillory: Capture Window", "quillory --capture window",
     QKeyCombination(Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier, Qt::Key_2)},
    {"Quillory: Capture Full Screen", "quillory --capture screen",
     QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_1)},
};

class GnomeCustomShortcutsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString schemas = m_folder.filePath(QStringLiteral("schemas"));
        QDir().mkpath(schemas);
        QFile schema(schemas + QStringLiteral("/quillory-test.gschema.xml"));
        ASSERT_TRUE(schema.open(QIODevice::WriteOnly));
        schema.write(schemaXml);
        // Closed so that the whole text is on disk before the compiler, another process, reads it.
        schema.close();
        // The settings tool reads only compiled schemas, so the XML alone would not be found.
        ASSERT_EQ(QProcess::execute(QStringLiteral("glib-compile-schemas"), {schemas}), 0);
        // An empty folder in place of the system's data folders, which hides installed schemas and
        // leaves only the one compiled above.
        const QString noSystemData = m_folder.filePath(QStringLiteral("data"));
        QDir().mkpath(noSystemData);
        setEnvironment("GSETTINGS_SCHEMA_DIR", schemas);
        setEnvironment("XDG_DATA_DIRS", noSystemData);
        // Keeps the settings in a plain file below XDG_CONFIG_HOME and not in the user's database.
        // The tool is a child process and inherits these variables, whether a test or the tested
        // class starts it.
        setEnvironment("GSETTINGS_BACKEND", QStringLiteral("keyfile"));
        setEnvironment("XDG_CONFIG_HOME", m_folder.filePath(QStringLiteral("config")));
    }
    void TearDown() override
    {
        // A null value means the variable wasn't set, so it is removed again; one that was set but
        // empty is put back as empty.
        for (const auto& [name, value] : m_saved) {
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        }
    }

    // Call it once for each name: values are put back in the order they were saved, so a second
    // call would bring back the test's own value. The name is kept as a pointer, so pass a
    // literal.
    void setEnvironment(const char* name, const QString& value)
    {
        m_saved.emplace_back(name, qgetenv(name));
        qputenv(name, value.toUtf8());
    }

    // Gives the text as the tool prints it, quotes and escapes included, without the line break;
    // strings() turns it into plain values.
    static QString get(const QString& schema, const QString& key)
    {
        QProcess tool;
        tool.start(QStringLiteral("gsettings"), {QStringLiteral("get"), schema, key});
        tool.waitForFinished();
        return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
    }
    // A failed assertion ends only this helper; the calling test goes on.
    static void set(const QString& schema, const QString& key, const QString& value)
    {
        ASSERT_EQ(QProcess::execute(QStringLiteral("gsettings"), {QStringLiteral("set"), schema, key, value}),
                  0);
    }
    // The form the tool wants for a schema without a fixed path: the schema, a colon and the path,
    // here ending in custom4/ for 4.
    static QString entry(int number) { return entrySchema + QLatin1Char(':') + customPath.arg(number); }
    static QStringList entryValues(int number)
    {
        QStringList values;
        // In the order name, command, binding, which the tests index by. It has three values in
        // any case, as value(0) gives an empty string where nothing was read.
        for (const char* key : {"name", "command", "binding"})
            values << GnomeCustomShortcuts::strings(get(entry(number), QString::fromUtf8(key))).value(0);
        return values;
    }
    static QStringList list()
    {
        return GnomeCustomShortcuts::strings(get(listSchema, QStringLiteral("custom-keybindings")));
    }

    // A shortcut of the user's own at customN.
    static void addUsers(int number, const QString& command)
    {
        set(entry(number), QStringLiteral("name"), QStringLiteral("'Mine'"));
        set(entry(number), QStringLiteral("command"), GnomeCustomShortcuts::quoted(command));
        set(entry(number), QStringLiteral("binding"), QStringLiteral("'<Super>t'"));
        // The list can only be written as a whole, so the present paths are read first and written
        // back with the new one at the end.
        QStringList paths = list();
        paths << customPath.arg(number);
        QStringList items;
        for (const QString& path : paths)
            items << GnomeCustomShortcuts::quoted(path);
        set(listSchema, QStringLiteral("custom-keybindings"),
            QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']'));
    }

private:
    QTemporaryDir m_folder;
    std::vector<std::pair<const char*, QByteArray>> m_saved;
};

} // namespace

TEST_F(GnomeCustomShortcutsTest, AddsAfterTheUsersOwnAndKeepsThem)
{
    addUsers(0, QStringLiteral("gnome-terminal"));
    GnomeCustomShortcuts shortcuts;

    const CustomShortcuts::Added added = shortcuts.add(captureShortcuts);

    EXPECT_EQ(added.added, 3);
    EXPECT_EQ(added.present, 0);
    // The user's path stays first and the new ones follow in the order given, on the next free
    // numbers.
    EXPECT_EQ(list(),
              (QStringList{customPath.arg(0), customPath.arg(1), customPath.arg(2), customPath.arg(3)}));
    EXPECT_EQ(entryValues(0), (QStringList{"Mine", "gnome-terminal", "<Super>t"}));
    EXPECT_EQ(entryValues(1),
              (QStringList{"Quillory: Capture Area", "quillory --capture area", "<Control><Shift>2"}));
    EXPECT_EQ(entryValues(2), (QStringList{"Quillory: Capture Window", "quillory --capture window",
                                           "<Control><Alt><Shift>2"}));
    EXPECT_EQ(entryValues(3), (QStringList{"Quillory: Capture Full Screen", "quillory --capture screen",
                                           "<Control><Shift>1"}));
}

TEST_F(GnomeCustomShortcutsTest, CommandsAlreadyBoundAreNotAddedAgain)
{
    // Same command as the window capture but another name and key, so only the command can tell
    // that it is already there.
    addUsers(4, QStringLiteral("quillory --capture window"));
    GnomeCustomShortcuts shortcuts;

    const CustomShortcuts::Added first = shortcuts.add(captureShortcuts);
    const CustomShortcuts::Added second = shortcuts.add(captureShortcuts);

    EXPECT_EQ(first.added, 2);
    EXPECT_EQ(first.present, 1);
    EXPECT_EQ(second.added, 0);
    // The user's own entry and the two added by the first call.
    EXPECT_EQ(second.present, 3);
    // Numbering goes on after the highest in use: 0 to 3 are free, yet the new entries get 5 and
    // 6.
    EXPECT_EQ(list(), (QStringList{customPath.arg(4), customPath.arg(5), customPath.arg(6)}));
    EXPECT_EQ(entryValues(4), (QStringList{"Mine", "quillory --capture window", "<Super>t"}));
    EXPECT_EQ(entryValues(6)[1], "quillory --capture screen");
}

TEST_F(GnomeCustomShortcutsTest, CommandsWithQuotesAndBackslashesAreWrittenAsTheyAre)
{
    // Double quotes, an apostrophe and a backslash together, each of which matters when the tool's
    // text is written or read.
    const QString command = QStringLiteral("\"/opt/it's here\\x/quillory\" --capture area");
    GnomeCustomShortcuts shortcuts;

    shortcuts.add({{"Quillory: Capture Area", command, captureShortcuts[0].keys}});
    const CustomShortcuts::Added again =
        shortcuts.add({{"Quillory: Capture Area", command, captureShortcuts[0].keys}});

    EXPECT_EQ(entryValues(0)[1], command);
    // Found again on the second call, so commands are compared as plain text, after the escapes
    // are undone.
    EXPECT_EQ(again.present, 1);
}

TEST_F(GnomeCustomShortcutsTest, WithoutGnomesSchemaNothingIsWrittenAndTheErrorIsTheToolsOwn)
{
    // Set directly, because SetUp() has already saved the value to put back. With the data folder
    // empty too, the tool finds no schema at all.
    qputenv("GSETTINGS_SCHEMA_DIR", QByteArray());
    GnomeCustomShortcuts shortcuts;

    try {
        shortcuts.add(captureShortcuts);
        FAIL() << "no error";
    } catch (const QuilloryError& error) {
        EXPECT_EQ(error.description(), "No schemas installed");
    }
    // The file the settings would go to; it must not even be created when the call fails.
    EXPECT_FALSE(QFile::exists(qEnvironmentVariable("XDG_CONFIG_HOME") + "/glib-2.0/settings/keyfile"));
}

// Works on text alone, so it needs neither the fixture nor the tool.
TEST(GnomeCustomShortcutsText, PrintedStringsReadBack)
{
    // The forms the tool prints: an empty list carries its type, a single string gives a list of
    // one, text with an apostrophe comes in double quotes, and backslash escapes stand for the
    // character itself.
    const std::pair<QString, QStringList> cases[] = {
        {"@as []", {}},
        {"['/a/custom0/', '/a/custom1/']", {"/a/custom0/", "/a/custom1/"}},
        {"'quillory --capture area'", {"quillory --capture area"}},
        {"\"it's\"", {"it's"}},
        {"'a \\\\ b \\' c'", {"a \\ b ' c"}},
        {"'caf\\u00e9'", {"caf\u00e9"}},
    };
    for (const auto& [printed, strings] : cases)
        EXPECT_EQ(GnomeCustomShortcuts::strings(printed), strings) << printed.toStdString();
    // quoted() and strings() must undo each other, since paths and commands written with one are
    // read back with the other.
    EXPECT_EQ(GnomeCustomShortcuts::strings(GnomeCustomShortcuts::quoted("a \\ b ' c")),
              QStringList{"a \\ b ' c"});
}
