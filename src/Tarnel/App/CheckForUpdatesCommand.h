#pragma once

// "Check for Updates…" in the Help menu, after the About item: enabled while the software updater
// can check, and asking it to check when chosen.

#include <QAction>

class AppUpdater;

class CheckForUpdatesCommand final : public QAction
{
    Q_OBJECT

public:
    CheckForUpdatesCommand(AppUpdater& updater, QObject* parent);
};
