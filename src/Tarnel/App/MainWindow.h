#pragma once

// The application's one main window, titled "Quillory": the library with its menu bar. It is made
// once and never deleted; closing it only hides it, so bringing it forward shows the same window
// again. It comes back where the user left it, across hiding and across restarts (the settings'
// "MainWindow/frame"), as long as that place is still on a connected screen, made to fit that
// screen's area; else it opens at its default size, centred on the screen under the pointer. Its content
// (MainWindowView) lives while it is open: closing leaves the open editor page and drops the content, and
// every show that finds none makes a fresh one.

#include <QMainWindow>

class AppUpdater;

class MainWindow final : public QMainWindow
{
    Q_OBJECT

public:
    static constexpr QSize defaultSize{1240, 820};
    static constexpr const char* placementKey = "MainWindow/frame";

    // The Help menu offers the updater's check.
    explicit MainWindow(AppUpdater& updater);

    void setVisible(bool visible) override;

Q_SIGNALS:
    // Once, after the window's first frame has been painted and handed to the screen.
    void firstPainted();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // File, Capture and Help.
    void addMenus(AppUpdater& updater);
    // Puts the window where it was last, or at its default place.
    void restorePlacement();
    void rememberPlacement() const;

    bool m_painted = false;
};
