#pragma once

// The settings window: a window of its own, titled with the application's name and fixed at
// 520 × 700 whatever its content, made on first use and kept for the whole process, so every opener
// shows the same one.

#include <QWidget>

class AppUpdater;
class LoginItem;

class SettingsWindow final : public QWidget
{
    Q_OBJECT

public:
    static constexpr QSize fixedSize{520, 700};

    // Shows and changes these.
    SettingsWindow(LoginItem& loginItem, AppUpdater& updater);
};

// Opens the settings window or brings it forward; the application becomes regular.
void openSettingsWindow();
