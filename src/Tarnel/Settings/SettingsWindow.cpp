#include "SettingsWindow.h"

#include "Tarnel/Platform/ActivationPolicy.h"
#include "Tarnel/Platform/Backends.h"
#include "Tarnel/Platform/WindowActivation.h"
#include "Tarnel/Settings/AppUpdater.h"
#include "Tarnel/Settings/SettingsView.h"
#include "Tarnel/Shared/HotkeyManager.h"

#include <QVBoxLayout>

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
    Backends::windowActivation().bringForward(*window);
}
