/*
 * Keeps a menu action's enabled state in step with the updater.
 */
#include "CheckForUpdatesCommand.h"

#include "Tarnel/Settings/AppUpdater.h"

CheckForUpdatesCommand::CheckForUpdatesCommand(AppUpdater& updater, QObject* parent)
    : QAction(QStringLiteral("Check for Updates…"), parent)
{
    // Set here because the signal below reports only later changes.
    setEnabled(updater.canCheckForUpdates());
    connect(&updater, &AppUpdater::canCheckForUpdatesChanged, this,
            [this, &updater] { setEnabled(updater.canCheckForUpdates()); });
    connect(this, &QAction::triggered, &updater, &AppUpdater::checkForUpdates);
}
