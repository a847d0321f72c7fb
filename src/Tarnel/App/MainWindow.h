#pragma once

// The application's one main window, titled "Quillory": the library with its menu bar. It is made
// once and never deleted; closing it only hides it, so bringing it forward shows the same window
// again. The first show gives it its default size. Its content (MainWindowView) lives while it is
// open: closing leaves the open editor page and drops the content, and every show that finds none
// makes a fresh one.

#include <QMainWindow>

class AppUpdater;

class MainWindow final : public QMainWindow
{
    Q_OBJECT

public:
    static constexpr QSize defaultSize{1240, 820};

    // The Help menu offers the updater's check.
    explicit MainWindow(AppUpdater& updater);

    void setVisible(bool visible) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // File, Capture and Help.
    void addMenus(AppUpdater& updater);
};
