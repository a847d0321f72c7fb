#pragma once

// The process shell around the application's windows: what happens once launching has finished,
// why closing the last window does not quit, and when the application turns into its tray icon
// alone.
//
// Launching repairs the picture folder, starts the software updater in the direct edition,
// registers the three global hot keys and installs one application-wide event filter, which imports
// the clipboard's images on Ctrl+V and watches windows close. Nothing installed at launch is ever
// removed. GUI thread only.
//
// Qt runs shortcuts before a key press reaches any event filter, so the application keeps Ctrl+V
// free of shortcuts; a text field's own paste is no shortcut.

#include "Tarnel/Capture/CaptureMode.h"
#include "Tarnel/Shared/HotkeyManager.h"

#include <QObject>
#include <functional>

class QKeyEvent;
class QWidget;

class AppDelegate : public QObject
{
    Q_OBJECT

public:
    using StartCapture = std::function<void(CaptureMode)>;

    // From now on closing the last window does not quit the application. The hot keys start
    // captures through `startCapture`.
    explicit AppDelegate(StartCapture startCapture, HotkeyManager& hotkeys = HotkeyManager::shared());

    // Runs the start-up sequence, once the application object and the library store exist and before
    // the event loop runs.
    void applicationDidFinishLaunching();
    // Takes in the pictures that killed or failed saves left, away from the GUI thread; once the
    // main window is up, so that it does not slow the launch.
    void adoptLeftovers();

    // Makes the application accessory unless a visible ordinary window (of type Qt::Window, not a
    // panel) other than `closing` is left.
    static void moveToBackgroundIfNoWindows(const QWidget* closing);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void registerHotkeys();
    void installApplicationFilter();
    bool importPastedImages(const QKeyEvent& event) const;
    void windowClosing(QWidget* window);

    StartCapture m_startCapture;
    HotkeyManager& m_hotkeys;
};
