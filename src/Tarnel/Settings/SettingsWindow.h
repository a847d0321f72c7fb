#pragma once

// The settings window: a window of its own with the application's name as its title, made on first
// use and kept for the whole process, so every opener shows the same one.

#include <QWidget>

class SettingsWindow final : public QWidget
{
    Q_OBJECT

public:
    SettingsWindow();
};

// Opens the settings window or brings it forward; the application becomes regular.
void openSettingsWindow();
