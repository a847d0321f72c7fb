#pragma once

// The application's one main window, titled "Quillory": the library with its menu bar. It is made
// once and never deleted; closing it only hides it, so bringing it forward shows the same window
// again. The first show gives it its default size.

#include <QMainWindow>

class AppUpdater;

class MainWindow final : public QMainWindow
{
    Q_OBJECT

public:
    static constexpr QSize defaultSize{1240, 820};

    // The Help menu offers the updater's check.
    explicit MainWindow(AppUpdater& updater);

private:
    // File, Capture and Help.
    void addMenus(AppUpdater& updater);
};
