#include "SettingsWindow.h"

#include "Tarnel/Platform/ActivationPolicy.h"
#include "Tarnel/Platform/Backends.h"
#include "Tarnel/Platform/WindowActivation.h"
#include "Tarnel/Settings/AppUpdater.h"
#include "Tarnel/Settings/SettingsView.h"
#include "Tarnel/Shared/HotkeyManager.h"
#include "Tarnel/Shared/Screens.h"

#include <QApplication>
#include <QMainWindow>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// What the window opens centred over: the main window while it is on screen, else the screen under
// the pointer. Left to itself, a window manager may put it in a corner.
QRect placeOver()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow*>(window) && window->isVisible() && !window->isMinimized())
            return window->frameGeometry();
    }
    const QScreen* screen = Screens::underMouse();
    return screen ? screen->availableGeometry() : QRect();
}

} // namespace

SettingsWindow::SettingsWindow(LoginItem& loginItem, AppUpdater& updater)
{
    setWindowTitle(QStringLiteral("Quillory Settings"));
    setFixedSize(fixedSize);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(QMargins());
    layout->addWidget(
        new SettingsView(loginItem, updater, HotkeyManager::shared(), Backends::customShortcuts()));
}

void openSettingsWindow()
{
    // Never deleted: closing only hides it.
    static SettingsWindow* const window = new SettingsWindow(Backends::loginItem(), AppUpdater::shared());
    ActivationPolicy::shared().setPolicy(ActivationPolicy::Regular);
    if (!window->isVisible()) {
        QRect frame(QPoint(), window->size());
        frame.moveCenter(placeOver().center());
        window->move(frame.topLeft());
    }
    Backends::windowActivation().bringForward(*window);
}
