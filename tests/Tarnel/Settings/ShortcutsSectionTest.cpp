/*
 * Covers the two faces of the shortcuts section. When the hotkey backend binds keys, the section
 * lists the current keys and follows their changes; when it doesn't, it offers the capture
 * commands to copy, a configuration line on sway and, if GNOME shortcuts are passed in, a button
 * that adds them. The fixture's constructor argument picks the face, and a derived fixture passes
 * false for the second.
 */
#include "Tarnel/Settings/ShortcutsSection.h"

#include "Support/ChildWithText.h"
#include "Support/FakeCustomShortcuts.h"
#include "Support/FakeGlobalHotkeys.h"
#include "Tarnel/Capture/CaptureMode.h"
#include "Tarnel/Shared/HotkeyManager.h"

#include <QClipboard>
#include <QFormLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

QStringList labelTexts(const QWidget& parent)
{
    QStringList texts;
    for (const QLabel* label : parent.findChildren<QLabel*>())
        texts << label->text();
    return texts;
}

class ShortcutsSectionTest : public ::testing::Test
{
protected:
    explicit ShortcutsSectionTest(bool binds = true)
    {
        // Set before the hotkeys are registered, so that the backend already has its final answer
        // when the manager first uses it.
        keys->binds = binds;
        for (const CaptureMode mode : allCases<CaptureMode>())
            hotkeys.registerHotkey(hotkey(mode), [] {});
    }

    // The keys shown beside each capture's title, in order.
    static QStringList shownKeys(const ShortcutsSection& section)
    {
        auto* rows = qobject_cast<QFormLayout*>(section.layout());
        QStringList shown;
        // Rows 0 to 2 hold the three captures; the form's further content is left out.
        for (int row = 0; row < 3; ++row) {
            shown << qobject_cast<QLabel*>(rows->itemAt(row, QFormLayout::LabelRole)->widget())->text() +
                         ": " +
                         qobject_cast<QLabel*>(rows->itemAt(row, QFormLayout::FieldRole)->widget())->text();
        }
        return shown;
    }

    // Owned by the manager below; this pointer is kept so that tests can steer the fake. It must
    // be declared before the manager, whose initialiser reads it.
    FakeGlobalHotkeys* keys = new FakeGlobalHotkeys;
    HotkeyManager hotkeys{std::unique_ptr<GlobalHotkeys>(keys)};
    FakeCustomShortcuts gnome;
};

// TEST_F creates its fixture without arguments, so the case without binding needs a type of its
// own.
class ShortcutsSectionWithoutBindingTest : public ShortcutsSectionTest
{
protected:
    ShortcutsSectionWithoutBindingTest() : ShortcutsSectionTest(false) {}
};

const QString desktopBinds = QStringLiteral(
    "Your desktop binds global keys itself: in its keyboard settings, add a shortcut for each command.");

} // namespace

TEST_F(ShortcutsSectionTest, ShowsTheKeysTheDesktopBindsAsTheyChange)
{
    ShortcutsSection section(hotkeys, &gnome);
    EXPECT_EQ(shownKeys(section),
              (QStringList{"Capture Area: Ctrl+Shift+2", "Capture Window: Ctrl+Alt+Shift+2",
                           "Capture Full Screen: Ctrl+Shift+1"}));

    // The section already exists, so the new keys must reach its labels without a rebuild. Numbers
    // 1 and 3 stand for the first and third registered capture, and an empty trigger is shown as
    // "Not set".
    keys->chooseTrigger(1, QStringLiteral("Meta+Shift+S"));
    keys->chooseTrigger(3, QString());

    EXPECT_EQ(shownKeys(section),
              (QStringList{"Capture Area: Meta+Shift+S", "Capture Window: Ctrl+Alt+Shift+2",
                           "Capture Full Screen: Not set"}));
    EXPECT_TRUE(
        labelTexts(section).contains("These work from anywhere, even when the Quillory window is closed."));
    // GNOME shortcuts were passed in, yet the button stays away because the keys are already
    // bound.
    EXPECT_EQ(childWithText<QPushButton>(section, "Add to GNOME Keyboard Shortcuts"), nullptr);
    EXPECT_FALSE(labelTexts(section).contains(desktopBinds));
}

TEST_F(ShortcutsSectionWithoutBindingTest, ListsTheCommandsEachWithACopyButton)
{
    ShortcutsSection section(hotkeys, nullptr);

    const QStringList texts = labelTexts(section);
    EXPECT_TRUE(texts.contains(desktopBinds));
    QStringList commands;
    for (const QLineEdit* field : section.findChildren<QLineEdit*>()) {
        EXPECT_TRUE(field->isReadOnly());
        commands << field->text();
    }
    ASSERT_EQ(commands.size(), 3);
    // Just the ending is compared, which leaves open how the program itself is called in the
    // command.
    EXPECT_TRUE(commands[0].endsWith(" --capture area"));
    EXPECT_TRUE(commands[1].endsWith(" --capture window"));
    EXPECT_TRUE(commands[2].endsWith(" --capture screen"));
    const QList<QPushButton*> copies = section.findChildren<QPushButton*>();
    ASSERT_EQ(copies.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(copies[i]->text(), "Copy");
        copies[i]->click();
        // Buttons and fields are paired by index, so a button that copied its neighbour's command
        // would fail here.
        EXPECT_EQ(QGuiApplication::clipboard()->text(), commands[i]);
    }
    EXPECT_FALSE(texts.contains("These work from anywhere, even when the Quillory window is closed."));
}

// sway binds keys in its configuration file: the section shows the line that binds one there.
TEST_F(ShortcutsSectionWithoutBindingTest, OnSwayShowsTheConfigurationLineThatBindsACommand)
{
    // The variable belongs to the whole process, so its value is kept and put back after the loop
    // for the tests that follow.
    const QByteArray desktop = qgetenv("XDG_CURRENT_DESKTOP");
    for (const char* current : {"sway", "GNOME"}) {
        qputenv("XDG_CURRENT_DESKTOP", current);
        // Built after the variable is set, and anew for each desktop, so that the section sees the
        // current value. On GNOME the same line must be missing.
        ShortcutsSection section(hotkeys, nullptr);
        const QString area = section.findChildren<QLineEdit*>().value(0)->text();
        const QString line = QStringLiteral("On sway, add a line per command to its configuration file "
                                            "(~/.config/sway/config), such as: bindsym Ctrl+Shift+2 exec ") +
                             area;
        EXPECT_EQ(labelTexts(section).contains(line), QLatin1String(current) == QLatin1String("sway"))
            << current;
    }
    qputenv("XDG_CURRENT_DESKTOP", desktop);
}

TEST_F(ShortcutsSectionWithoutBindingTest, GnomeShortcutsAreAddedOnlyWhenAskedWithTheCaptureCommandsAndKeys)
{
    ShortcutsSection section(hotkeys, &gnome);
    QPushButton* add = childWithText<QPushButton>(section, "Add to GNOME Keyboard Shortcuts");
    ASSERT_NE(add, nullptr);
    // Building the section must not change the desktop's shortcuts; a request goes out on the
    // click alone, and it carries all three captures at once.
    EXPECT_TRUE(gnome.requests.empty());

    add->click();

    ASSERT_EQ(gnome.requests.size(), 1u);
    const std::vector<CustomShortcuts::Shortcut>& asked = gnome.requests[0];
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0].name, "Quillory: Capture Area");
    EXPECT_TRUE(asked[0].command.endsWith(" --capture area"));
    // Keys are handed over as a key combination, not as the text "Ctrl+Shift+2" that the section
    // displays.
    EXPECT_EQ(asked[0].keys, QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_2));
    EXPECT_TRUE(asked[2].command.endsWith(" --capture screen"));
    EXPECT_EQ(asked[2].keys, QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_1));
    EXPECT_EQ(asked[1].keys,
              QKeyCombination(Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier, Qt::Key_2));
}

TEST_F(ShortcutsSectionWithoutBindingTest, GnomeButtonSaysWhatItDid)
{
    struct Case
    {
        // The first number counts shortcuts added, the second those already there: {1, 2} gives
        // "Added 1 shortcut" and "2 were already there". Each number picks its own singular or
        // plural, and with none added the sentence changes altogether.
        CustomShortcuts::Added answer;
        QString refusal;
        QString message;
    };
    const Case cases[] = {
        {{3, 0}, {}, "Added 3 shortcuts to GNOME Keyboard Shortcuts."},
        {{1, 2}, {}, "Added 1 shortcut to GNOME Keyboard Shortcuts; 2 were already there."},
        {{2, 1}, {}, "Added 2 shortcuts to GNOME Keyboard Shortcuts; 1 was already there."},
        {{0, 3}, {}, "Quillory's shortcuts are already in GNOME Keyboard Shortcuts."},
        {{}, "No such schema.", "Couldn't add the shortcuts: No such schema."},
    };
    for (const Case& tried : cases) {
        // The fake is shared by all rounds, so both answer and refusal are set each time;
        // otherwise an earlier round's values would carry over. A refusal that isn't empty is
        // reported in place of the counts.
        gnome.answer = tried.answer;
        gnome.refusal = tried.refusal;
        ShortcutsSection section(hotkeys, &gnome);

        childWithText<QPushButton>(section, "Add to GNOME Keyboard Shortcuts")->click();

        EXPECT_NE(childWithText<QLabel>(section, tried.message), nullptr) << tried.message.toStdString();
    }
}
