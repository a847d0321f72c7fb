#pragma once

// Onboarding's last page: with the permission to read the screen, "You're all set" and a green line
// in the desktop's own terms (on X11, that no permission is needed); without it, the steps to grant it,
// "Continue" (asks for it, again after a refusal) and, once it was asked for where a new grant waits
// for a restart, "Relaunch Quillory". It changes form in place whenever the permission does. "You're
// all set" invites the user to try the area capture's keys, while some are bound. GUI thread only.

#include <QWidget>

class HotkeyManager;
class QLabel;
class QPushButton;
class QStackedLayout;
class ScreenPermission;

class PermissionPage final : public QWidget
{
    Q_OBJECT

public:
    PermissionPage(ScreenPermission& permission, HotkeyManager& hotkeys, QWidget* parent = nullptr);

private:
    void follow();
    void showBindings();

    ScreenPermission& m_permission;
    HotkeyManager& m_hotkeys;
    QStackedLayout* m_forms;
    QWidget* m_granted;
    QWidget* m_missing;
    QPushButton* m_relaunch;
    QLabel* m_grantedSubtitle;
};
