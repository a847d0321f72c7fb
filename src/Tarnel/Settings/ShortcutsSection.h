#pragma once

// The settings window's "Shortcuts" section. Where the application binds its keys (X11, or the
// desktop's shortcuts portal) it lists each capture with the keys that press it now, following the
// desktop's changes. Where no program may bind keys, it says that the desktop's keyboard settings
// bind them and lists the three capture commands, each with a Copy button; on GNOME a button adds
// them to GNOME's keyboard shortcuts, only when pressed, and says what it did. GUI thread only.

#include <QGroupBox>
#include <vector>

class CustomShortcuts;
class HotkeyManager;
class QLabel;

class ShortcutsSection final : public QGroupBox
{
    Q_OBJECT

public:
    // `customShortcuts` is the desktop's keyboard settings where they can be written, else none.
    ShortcutsSection(HotkeyManager& hotkeys, CustomShortcuts* customShortcuts, QWidget* parent = nullptr);

private:
    void showBindings();
    void addCommands();
    void addToCustomShortcuts(CustomShortcuts& customShortcuts);

    HotkeyManager& m_hotkeys;
    std::vector<QLabel*> m_keys;
    QLabel* m_result = nullptr;
};
