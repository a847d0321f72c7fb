#pragma once

// The application: one instance per user, living in the tray with its main window, menus and
// global hot keys until the user quits.
//
// Launching does as little as it can before the hot keys are armed, since a user may press one as
// soon as the program starts: the application object, the single-instance check, the library's
// store and the launch sequence. The first turn of the event loop then builds and shows the main
// window. Only once its first frame is on the screen (or after a while, should it never be painted)
// come the windows' icon, the tray icon, the warm-up of the screen grabs and the adoption of leftover
// pictures.
//
// A launch asked for a capture hands it to the running instance, or, being the first, builds the
// main window without showing it (it would be in the picture) and starts the capture as soon as the
// hot keys are armed.

#include "Tarnel/App/AppDelegate.h"

#include <QApplication>
#include <memory>
#include <optional>

class MainWindow;
class SingleInstance;
class TrayIcon;

class CorvaneApp
{
public:
    CorvaneApp(int& argc, char** argv, std::optional<CaptureMode> capture = std::nullopt);
    ~CorvaneApp();
    CorvaneApp(const CorvaneApp&) = delete;
    CorvaneApp& operator=(const CorvaneApp&) = delete;

    // Runs until the user quits, or hands over to the instance already running; the process's exit
    // status.
    int exec();

private:
    void showInterface();
    void finishLaunch();

    QApplication m_application;
    std::optional<CaptureMode> m_capture;
    std::unique_ptr<SingleInstance> m_instance;
    AppDelegate m_appDelegate;
    std::unique_ptr<MainWindow> m_mainWindow;
    std::unique_ptr<TrayIcon> m_trayIcon;
};
